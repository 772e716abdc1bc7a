# The peer's frame: the densest puzzle level's lot built from its level file, every car sent off at
# once, and one fixed physics frame timed at a time (every car's _physics_process, the physics step,
# the contact signals it raises), the lot built afresh every 30 frames outside the timed part.
# Prints one JSON line with the figures and quits. See README.md for what differs from the game.
#
# Arguments (after the engine's own):
#   --peer-level=PATH   a level file, or a folder of level_*.json whose first level with the most
#                       cars is taken (the game's benchmark picks the same one)
#   --peer-runs=N       lots built and driven for 30 frames each (default 200; the first 2 are
#                       left out of the figures)
#   --peer-empty=N      frames of the loop with no lot at all, timed afterwards (default 1000)
extends SceneTree

const Car = preload("res://car.gd")
const Coin = preload("res://coin.gd")

const FRAMES_PER_RUN = 30
const SETTLE_FRAMES = 3  # the lot's first frame, then the two frames after every car is sent off
const WARM_UP_RUNS = 2
const RIDE_HEIGHT = 0.4
const CAR_HEIGHT = 0.8
const GATE_HEIGHT = 1.2
const FRONT_REACH = 0.3
const PREFAB_WIDTH = 1.1
const PREFAB_LENGTH = 2.2
const LOG_RING = 256

# The collision layers: solid boxes (cars, gates) the probes see, the cars' front triggers, and
# the sparkles the probes do not see.
const LAYER_SOLID = 1
const LAYER_FRONT = 2
const LAYER_IGNORE_RAY = 4

# Runs after every other node's _physics_process: where the scripts' part of a frame ends and the
# physics step begins.
class ScriptsEnd:
	extends Node
	var scripts_end = 0

	func _init():
		process_priority = 1000000

	func _physics_process(_delta):
		scripts_end = OS.get_ticks_usec()


var level_path = ""
var level = {}
var runs = 200
var empty_frames = 1000

# State the cars share (the game's manager).
var bool_moving = false
var car_counter = 0
var log_lines = []
var log_next = 0
var stats = {"car_contacts": 0, "front_hits": 0, "reversals": 0, "reverse_starts": 0, "nudges": 0, "exits": 0, "probe_car_hits": 0}

var lot = null
var cars = []
var run = 0
var frame = -1  # frames since the lot was built; -1: not built yet
var last_tick = 0
var frame_us = []
var scripts_us = []  # of each timed frame: from its start to the end of the last _physics_process
var clock = null
var empty_us = []
var empty_left = -1
var failed = false


func _init():
	clock = ScriptsEnd.new()
	root.add_child(clock)
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--peer-level="):
			level_path = arg.substr(len("--peer-level="), len(arg))
		elif arg.begins_with("--peer-runs="):
			runs = int(arg.substr(len("--peer-runs="), len(arg)))
		elif arg.begins_with("--peer-empty="):
			empty_frames = int(arg.substr(len("--peer-empty="), len(arg)))
	if level_path == "" or runs < WARM_UP_RUNS + 1:
		_fail("usage: -s res://main.gd --peer-level=FILE_OR_FOLDER [--peer-runs=N>2] [--peer-empty=N]")
		return
	# --path makes the project's folder the working one: a relative path is taken from the folder
	# the command was given in (the shell's PWD).
	if level_path.is_rel_path() and OS.get_environment("PWD") != "":
		level_path = OS.get_environment("PWD").plus_file(level_path)
	var dir = Directory.new()
	if dir.dir_exists(level_path):
		level_path = _densest_level(level_path)
	level = _read_json(level_path)
	if level == null or not level.has("cars"):
		_fail("cannot read a level from " + level_path)


func _fail(message):
	printerr("peer: " + message)
	failed = true
	quit(64)


func _read_json(path):
	var f = File.new()
	if f.open(path, File.READ) != OK:
		return null
	var parsed = JSON.parse(f.get_as_text())
	f.close()
	if parsed.error != OK or typeof(parsed.result) != TYPE_DICTIONARY:
		return null
	return parsed.result


func _densest_level(folder):
	var dir = Directory.new()
	var names = []
	if dir.open(folder) == OK:
		dir.list_dir_begin(true, true)
		var name = dir.get_next()
		while name != "":
			if name.begins_with("level_") and name.ends_with(".json"):
				names.append(name)
			name = dir.get_next()
		dir.list_dir_end()
	names.sort()
	var best = ""
	var most = 0
	for n in names:
		var l = _read_json(folder.plus_file(n))
		if l != null and l.has("cars") and l["cars"].size() > most:
			most = l["cars"].size()
			best = folder.plus_file(n)
	return best


# Called by the engine at the start of every physics frame, before the nodes' _physics_process:
# the time between two calls is one whole frame.
func _iteration(_delta):
	if failed:
		return
	var now = OS.get_ticks_usec()
	if empty_left >= 0:
		_empty_frame(now)
		return
	# The frame that just ended was timed when it came after the settling frames.
	if frame > SETTLE_FRAMES and run >= WARM_UP_RUNS:
		frame_us.append(now - last_tick)
		scripts_us.append(clock.scripts_end - last_tick)
	if frame == SETTLE_FRAMES + FRAMES_PER_RUN or frame < 0:
		if frame >= 0:
			run += 1
		if run == runs:
			_drop_lot()
			empty_left = empty_frames + 1
			last_tick = OS.get_ticks_usec()
			return
		_build_lot()
		frame = 0
	elif frame == 1:
		_send_all_cars_off()
	frame += 1
	last_tick = OS.get_ticks_usec()


func _empty_frame(now):
	if empty_left <= empty_frames:
		empty_us.append(now - last_tick)
	empty_left -= 1
	last_tick = now
	if empty_left == 0:
		_report()
		quit(0)


func _median(values):
	var v = values.duplicate()
	v.sort()
	if v.empty():
		return 0.0
	var n = v.size()
	return float(v[n / 2]) if n % 2 == 1 else (v[n / 2 - 1] + v[n / 2]) / 2.0


func _mean(values):
	var total = 0.0
	for x in values:
		total += x
	return total / max(values.size(), 1)


func _report():
	var measured = runs - WARM_UP_RUNS
	var per_run = {}
	for key in stats:
		per_run[key] = stats[key] / float(runs)
	var out = {
		"physics_server": PhysicsServer.get_class(),
		"level": level_path.get_file(),
		"cars": level["cars"].size(),
		"runs": measured,
		"frames": frame_us.size(),
		"median_us": _median(frame_us),
		"mean_us": _mean(frame_us),
		"scripts_mean_us": _mean(scripts_us),
		"empty_median_us": _median(empty_us),
		"empty_mean_us": _mean(empty_us),
		"per_run": per_run,
	}
	print(JSON.print(out))


# ---- the shared state's operations (the game's manager and console)

func log_line(line):
	if log_lines.size() < LOG_RING:
		log_lines.append(line)
	else:
		log_lines[log_next] = line
	log_next = (log_next + 1) % LOG_RING


func complete_check():
	car_counter += 1
	stats["exits"] += 1


# ---- the lot

func _ground(p, y):
	return Vector3(p[0], y, p[1])


func _heading(degrees):
	return Basis(Vector3.UP, deg2rad(degrees))


# A plain node of the lot, put under `parent` when one is given.
func _spatial(name, parent = null, at = Vector3()):
	var s = Spatial.new()
	s.name = name
	s.translation = at
	if parent != null:
		parent.add_child(s)
	return s


func _box(extents_full, offset = Vector3()):
	var shape = CollisionShape.new()
	var box = BoxShape.new()
	box.extents = extents_full / 2.0
	shape.shape = box
	shape.translation = offset
	return shape


func _drop_lot():
	if lot != null:
		lot.queue_free()
		lot = null
	cars = []


func _build_lot():
	_drop_lot()
	bool_moving = false
	car_counter = 0
	lot = _spatial("Lot")
	var paths = _spatial("Paths", lot)
	var car_parent = _spatial("Cars", lot)
	var exits = _spatial("Exits", lot)
	var coins = _spatial("Coins", lot)

	for c in level["cars"]:
		var size = c.get("size", [1.1, 2.2])
		var w = float(size[0])
		var l = float(size[1])
		var path = _spatial(c["id"], paths)
		var points = [c["spot"]] + c["path"]
		for i in range(points.size()):
			_spatial(str(i), path, _ground(points[i], RIDE_HEIGHT))
		car_parent.add_child(_car(c, w, l, path))

	for e in level["exits"]:
		var gate = Area.new()
		gate.name = e["id"]
		gate.add_to_group("Finish")
		gate.collision_layer = LAYER_SOLID
		gate.collision_mask = 0
		gate.monitoring = false
		gate.transform = Transform(_heading(float(e.get("heading", 0))), _ground(e["at"], 0))
		var gs = e.get("size", [1, 1])
		gate.add_child(_box(Vector3(gs[0], GATE_HEIGHT, gs[1]), Vector3(0, GATE_HEIGHT / 2, 0)))
		exits.add_child(gate)

	var coin_list = level.get("coins", [])
	for i in range(coin_list.size()):
		var coin = Area.new()
		coin.set_script(Coin)
		coin.name = str(i)
		coin.collision_layer = LAYER_IGNORE_RAY
		coin.collision_mask = LAYER_SOLID
		coin.translation = _ground(coin_list[i]["at"], RIDE_HEIGHT)
		coin.add_child(_box(Vector3(0.5, 0.8, 0.5)))
		_spatial("Sparkle", coin).visible = false
		_spatial("Glint", coin, Vector3(0, -0.39, 0))
		coins.add_child(coin)

	root.add_child(lot)


func _car(c, w, l, path):
	var car = Area.new()
	car.set_script(Car)
	car.name = c["id"]
	car.add_to_group("Player")
	car.collision_layer = LAYER_SOLID
	car.collision_mask = LAYER_SOLID | LAYER_FRONT | LAYER_IGNORE_RAY
	car.transform = Transform(_heading(float(c.get("heading", 0))), _ground(c["spot"], RIDE_HEIGHT))
	car.add_child(_box(Vector3(w, CAR_HEIGHT, l)))
	# The body and its parts (the drive effects at 4 and 5), as the game's car has them.
	var body = _spatial("CarBody", car, Vector3(0, -0.13, 0))
	body.scale = Vector3(w / PREFAB_WIDTH, 1, l / PREFAB_LENGTH)
	for part in ["Cabin", "Wheel FL", "Wheel FR", "Wheel RL", "Exhaust L", "Exhaust R", "Wheel RR", "Headlights"]:
		_spatial(part, body)
	var front = Area.new()
	front.name = "CarFront"
	front.add_to_group("CarFront")
	front.collision_layer = LAYER_FRONT
	front.collision_mask = 0
	front.monitoring = false
	front.translation = Vector3(0, 0, l / 2 + FRONT_REACH / 2)
	front.add_child(_box(Vector3(w * 0.8, CAR_HEIGHT * 0.6, FRONT_REACH)))
	car.add_child(front)
	_spatial("Spark", car).visible = false
	_spatial("Arrow", car, Vector3(0, 0.5, 0))
	car.lot = self
	car.path = path
	cars.append(car)
	return car


func _send_all_cars_off():
	for car in cars:
		car.set_controller_enabled(true)
	bool_moving = true
