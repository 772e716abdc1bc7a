# A sparkle of the lot: its glint pulses all the time, and it twinkles for 0.8 s when a car has
# passed over it. The probes do not see it (it is on its own collision layer).
extends Area

const SHOW_SECONDS = 0.8
const PULSE_PERIOD = 1.4

var shown_for = -1.0
var pulse = 0.0
var sparkle = null
var glint = null


func _ready():
	sparkle = get_node("Sparkle")
	glint = get_node("Glint")
	connect("area_exited", self, "_on_area_exited")


func _physics_process(dt):
	pulse = fmod(pulse + dt, PULSE_PERIOD)
	var s = 0.8 + 0.3 * (1.0 - abs(pulse / (PULSE_PERIOD / 2) - 1.0))
	glint.scale = Vector3(s, 1, s)
	if shown_for >= 0.0:
		shown_for += dt
		if shown_for >= SHOW_SECONDS:
			sparkle.visible = false
			shown_for = -1.0


func _on_area_exited(other):
	if not other.is_in_group("Player"):
		return
	sparkle.visible = true
	shown_for = 0.0
