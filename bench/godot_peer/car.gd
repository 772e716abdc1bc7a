# A car of the lot: the car controller (waits parked until enabled, drives its waypoints forward
# once the lot's start flag is up, probes ahead with one ray a frame, backs down the same waypoints
# when it runs into another car or another car's front, goes back to its spot when the reverse is
# done, and is switched off 0.3 s after it leaves through an exit gate), the two nudges (a car run
# into slides along its forward axis and back, a car whose front was hit along its backward axis),
# the hit effects (a spark where the cars met, a squash of the other car's body) and the parked
# bob of the body, as the game's car has them.
extends Area

const ARRIVE_DISTANCE = 0.1
const EXIT_DELAY = 0.3
const RAYCAST_DISTANCE = 5.0
const SPEED = 24.0
const ROTATION_SPEED = 40.0
const NUDGE_DISTANCE = 0.3
const NUDGE_SPEED = 3.0
const NUDGE_CUT_OFF = 1.0
const NUDGE_HOME = 0.01
const FLASH_TIME = 0.25
const WOBBLE_TIME = 0.35
const SPARK_HEIGHT = 0.55
const BOB_PERIOD = 1.6
const LAYER_SOLID = 1


class Nudge:
	var enabled = false
	var started = false
	var home = Vector3()
	var moved_forward = false
	var moved_backward = false
	var age = 0.0
	var backwards = false  # the front's nudge slides backwards

	func enable():
		if enabled:
			return
		enabled = true
		age = 0.0
		moved_forward = false
		moved_backward = true

	func update(car, dt):
		if not started:
			started = true
			home = car.global_transform.origin
		var step = NUDGE_SPEED * dt
		var pos = car.global_transform.origin
		var forward = car.global_transform.basis.z
		if backwards:
			forward = -forward
		if not moved_forward:
			pos += forward * step
			car.global_transform.origin = pos
			if home.distance_to(pos) >= NUDGE_DISTANCE:
				moved_forward = true
				moved_backward = false
		if not moved_backward:
			pos = car.move_towards(pos, home, step)
			car.global_transform.origin = pos
			if home.distance_to(pos) < NUDGE_HOME:
				moved_forward = true
				moved_backward = true
		age += dt
		if age >= NUDGE_CUT_OFF:
			enabled = false


var lot = null  # the main script: the start flag, the log, the exits' count
var path = null
var waypoints = []
var current_waypoint = 0
var starting_position = Vector3()
var starting_rotation = Quat()
var moving_forward = false
var moving_backward = false
var stopped = false
var controller_enabled = false
var controller_started = false
var script_bool = false
var exited = false
var exit_age = -1.0
var active = true
var animator_enabled = true
var bob_time = 0.0
var move_nudge = Nudge.new()
var front_nudge = Nudge.new()
var spark_age = -1.0
var spark_at = Vector3()
var wobble_age = -1.0
var body_scale = Vector3.ONE
var space = null
var body = null
var arrow = null
var spark = null
var effect_a = null
var effect_b = null
var own_front = null


func _ready():
	front_nudge.backwards = true
	body = get_node("CarBody")
	body_scale = body.scale
	effect_a = body.get_child(4)
	effect_b = body.get_child(5)
	arrow = get_node("Arrow")
	spark = get_node("Spark")
	own_front = get_node("CarFront")
	space = get_world().direct_space_state
	connect("area_entered", self, "_on_area_entered")
	connect("area_exited", self, "_on_area_exited")


func move_towards(p, q, max_distance):
	var d = q - p
	var length = d.length()
	if length <= max_distance or length == 0.0:
		return q
	return p + d / length * max_distance


static func look_rotation(direction):
	var length = direction.length()
	if length < 1e-6:
		return Quat()
	var f = direction / length
	var u = Vector3.UP
	if abs(f.dot(u)) > 0.9999:
		u = Vector3(0, 0, 1)
	var r = u.cross(f).normalized()
	u = f.cross(r)
	return Basis(r, u, f).get_rotation_quat()


func set_controller_enabled(on):
	if on == controller_enabled:
		return
	controller_enabled = on
	if on:
		if not controller_started:
			controller_started = true
			starting_position = global_transform.origin
			starting_rotation = global_transform.basis.get_rotation_quat()
			waypoints = path.get_children()
		script_bool = true
	else:
		script_bool = false


func _physics_process(dt):
	if not active:
		return
	if controller_enabled:
		_controller_update(dt)
	if move_nudge.enabled:
		move_nudge.update(self, dt)
	if front_nudge.enabled:
		front_nudge.update(self, dt)
	if spark_age >= 0.0 or wobble_age >= 0.0:
		_impact_update(dt)
	if animator_enabled:
		# The parked bob: the body rises 2 cm and settles back every 1.6 s.
		bob_time = fmod(bob_time + dt, BOB_PERIOD)
		body.translation.y = -0.13 + 0.02 * (1.0 - abs(bob_time / (BOB_PERIOD / 2) - 1.0))
	if exit_age >= 0.0:
		exit_age += dt
		if exit_age >= EXIT_DELAY:
			moving_forward = false
			stopped = true
			_switch_off()
	if spark_age >= 0.0:
		spark.global_transform.origin = spark_at


func _controller_update(dt):
	# 1. the forward probe: solid boxes only, this car's own left out
	var from = global_transform.origin
	var hit = space.intersect_ray(from, from + global_transform.basis.z * RAYCAST_DISTANCE, [self], LAYER_SOLID, false, true)
	if not hit.empty():
		if hit.collider.is_in_group("Player"):
			lot.stats["probe_car_hits"] += 1
			lot.log_line("Car encountered an obstacle at waypoint " + str(current_waypoint))
		else:
			arrow.visible = false

	# 2. motion
	if moving_forward:
		_move_forward(dt)
		animator_enabled = false
	elif moving_backward:
		_move_backward(dt)
		arrow.visible = true
		_set_drive_effects(false)

	# 3. the start gate
	if not lot.bool_moving or not controller_enabled:
		return
	if stopped:
		_reset_car()
		return
	if not moving_forward and not moving_backward:
		_start_moving_forward()
		_set_drive_effects(true)


func _waypoint(i):
	return waypoints[i].global_transform.origin


func _start_moving_forward():
	moving_backward = false
	stopped = false
	current_waypoint = 0
	global_transform = Transform(Basis(starting_rotation), _waypoint(0))
	moving_forward = true


func _start_moving_backward():
	if not moving_backward:
		lot.stats["reverse_starts"] += 1
	moving_forward = false
	moving_backward = true
	stopped = false
	current_waypoint -= 1
	lot.stats["reversals"] += 1


func _reset_car():
	moving_backward = false
	stopped = false
	current_waypoint = 0
	global_transform = Transform(Basis(starting_rotation), starting_position)
	moving_forward = false


func _move_forward(dt):
	if current_waypoint >= waypoints.size():
		lot.bool_moving = false
		moving_forward = false
		stopped = true
		return
	var target = _waypoint(current_waypoint)
	var offset = target - global_transform.origin
	if offset.length() < ARRIVE_DISTANCE:
		current_waypoint += 1
		return
	_drive(target, look_rotation(offset), dt)


func _move_backward(dt):
	if current_waypoint < 0:
		moving_backward = false
		animator_enabled = true
		lot.bool_moving = false
		set_controller_enabled(false)
		_reset_car()
		return
	var target = _waypoint(current_waypoint)
	var offset = target - global_transform.origin
	if offset.length() < ARRIVE_DISTANCE:
		current_waypoint -= 1
		return
	# Nose away from the target: the car backs towards it.
	_drive(target, look_rotation(-offset), dt)


func _drive(target, facing, dt):
	var t = global_transform
	var rotation = t.basis.get_rotation_quat().slerp(facing, clamp(ROTATION_SPEED * dt, 0.0, 1.0)).normalized()
	global_transform = Transform(Basis(rotation), move_towards(t.origin, target, SPEED * dt))


func _set_drive_effects(on):
	effect_a.visible = on
	effect_b.visible = on


func _switch_off():
	active = false
	script_bool = false
	controller_enabled = false
	visible = false
	set_deferred("monitoring", false)
	set_deferred("monitorable", false)
	own_front.set_deferred("monitorable", false)


# ---- contacts (the signals the physics step raised)

func _on_area_entered(other):
	if not active or not script_bool:
		return
	if other.is_in_group("Player"):
		lot.stats["car_contacts"] += 1
		_start_moving_backward()
		other.nudge(false)
		_show_spark((global_transform.origin + other.global_transform.origin) / 2.0)
		other.wobble()
	elif other.is_in_group("CarFront") and other != own_front:
		var owner_car = other.get_parent()
		lot.stats["front_hits"] += 1
		lot.log_line("merlo")
		_start_moving_backward()
		owner_car.nudge(true)
		_show_spark(other.global_transform.origin)
		owner_car.wobble()


func _on_area_exited(other):
	if exited or not other.is_in_group("Finish"):
		return
	exited = true
	exit_age = 0.0
	lot.complete_check()


func nudge(front):
	lot.stats["nudges"] += 1
	if front:
		front_nudge.enable()
	else:
		move_nudge.enable()


# ---- the hit effects

func _show_spark(at):
	spark_at = Vector3(at.x, SPARK_HEIGHT, at.z)
	spark_age = 0.0
	spark.visible = true
	spark.global_transform.origin = spark_at


func wobble():
	wobble_age = 0.0


func _impact_update(dt):
	if spark_age >= 0.0:
		var t = clamp(spark_age / FLASH_TIME, 0.0, 1.0)
		var size = 0.35 + (2.4 - 0.35) * sqrt(t)
		spark.scale = Vector3(size, size * 0.35, size)
		spark_age += dt
		if spark_age > FLASH_TIME * 2.5:
			spark.visible = false
			spark_age = -1.0
	if wobble_age >= 0.0:
		var t = wobble_age / WOBBLE_TIME
		if t >= 1.0:
			body.scale = body_scale
			wobble_age = -1.0
		else:
			var w = sin(t * 6.2831853 * 1.5) * (1.0 - t)
			body.scale = Vector3(body_scale.x * (1.0 + 0.16 * w), body_scale.y * (1.0 - 0.22 * w), body_scale.z * (1.0 - 0.08 * w))
			wobble_age += dt
