/*
 * Reads a level's JSON into a LevelDesc, throws LevelFileError when it breaks a rule, and turns
 * the checked level into the scene JSON the engine builds objects from. Text goes through
 * parseLevelText to parseLevel, which reads item by item and then runs the checks that compare
 * cars with each other and with the exits. The builders test nothing again: they count on the
 * parser's promises, such as a path that is never empty. LevelFiles keeps parsed levels by asset
 * path, the "level" generator takes a level from there and makes an object without its lot, and
 * levelLotJson supplies the lot.
 */
#include "gameplay/level_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "engine/file_read.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "gameplay/car_controller.h"
#include "lot/oriented_rect.h"

namespace {

using engine::Vec2;
using nlohmann::json;

// The where text grows as the readers go deeper, so a message leads straight to the value, as in
// "levels/level_003.json: car 'a': spot[0]: expected a number, found string".
[[noreturn]] void fail(const std::string& where, const std::string& cause) { throw LevelFileError(where + ": " + cause); }

std::string describeKeys(std::initializer_list<const char*> keys) {
  std::string out;
  for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
  return out;
}

void expectObject(const json& j, const std::string& where) {
  if (!j.is_object()) fail(where, std::string("expected a JSON object, found ") + j.type_name());
}

// Needs an object, so expectObject runs first. Refusing unknown keys turns a misspelling into an
// error: a car with "colour" would otherwise quietly keep its palette colour. A "comment" key
// passes at every level, since JSON has no comments of its own.
void checkKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "comment") continue;
    bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
    if (!known) fail(where, "unknown key '" + it.key() + "' (expected " + describeKeys(allowed) + ")");
  }
}

// The result refers into j and is valid only as long as j is. A key that holds null counts as
// present and is left to the caller's type check.
const json& required(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) fail(where, std::string("missing \"") + key + "\"");
  return *it;
}

float number(const json& j, const std::string& where) {
  if (!j.is_number()) fail(where, std::string("expected a number, found ") + j.type_name());
  // Tested after narrowing to float, because 1e39 is a finite double in the file but too large for
  // a float.
  float v = j.get<float>();
  if (!std::isfinite(v)) fail(where, "expected a finite number");
  return v;
}

// The second number is world z, held in y. Every Vec2 on the ground plane here follows this, and
// ground() turns it back into x, height, z.
Vec2 point(const json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2) fail(where, "expected [x, z]");
  return {number(j[0], where + "[0]"), number(j[1], where + "[1]")};
}

Vec2 positiveSize(const json& j, const std::string& where) {
  Vec2 s = point(j, where);
  if (s.x <= 0 || s.y <= 0) fail(where, "expected two sizes above 0");
  return s;
}

engine::Color hexColor(const json& j, const std::string& where) {
  // Cars are opaque: no alpha digits here.
  std::optional<engine::Color> c;
  // Seven characters are the '#' and six digits. A value that is not a string, has another length
  // or does not parse leaves c empty, so all three end in the same message.
  if (j.is_string() && j.get<std::string>().size() == 7) c = engine::colorFromHex(j.get<std::string>());
  if (!c) fail(where, "expected a colour \"#rrggbb\"");
  return *c;
}

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// ---- ground-plane geometry, [x, z] with headings in degrees (0 = +z, 90 = +x)

using lot::OrientedRect;

OrientedRect carRect(const LevelCar& c) { return OrientedRect::at(c.spot, c.size, c.heading); }
OrientedRect gateRect(const LevelExit& e) { return OrientedRect::at(e.at, e.size, e.heading); }

// ---- reading

// An object's "id": a name that can stand in an object path (not empty, no '/').
std::string objectId(const json& j, const std::string& where) {
  const json& id = required(j, "id", where);
  // carObject puts the id into the path "Lot/Paths/<id>", where a slash would read as one more
  // step down.
  if (!id.is_string() || id.get<std::string>().empty() || id.get<std::string>().find('/') != std::string::npos)
    fail(where + ": id", "expected a name without '/'");
  return id.get<std::string>();
}

LevelCar readCar(const json& j, size_t index, const std::string& label) {
  // Until the id is known an error can only give the car's place in the list; from then on it
  // gives the id, which is easier to find in the file.
  std::string where = label + ": cars[" + std::to_string(index) + "]";
  expectObject(j, where);
  LevelCar car;
  car.id = objectId(j, where);
  where = label + ": car " + inQuotes(car.id);
  checkKeys(j, {"id", "spot", "heading", "size", "color", "path"}, where);
  car.spot = point(required(j, "spot", where), where + ": spot");
  // A car without "heading" or "size" keeps the defaults of LevelCar.
  if (auto h = j.find("heading"); h != j.end()) car.heading = number(*h, where + ": heading");
  if (auto s = j.find("size"); s != j.end()) car.size = positiveSize(*s, where + ": size");
  // The default colour follows the car's place in the list, so inserting or reordering cars
  // recolours those without a "color".
  car.color = carPaletteColor(index);
  if (auto c = j.find("color"); c != j.end()) car.color = hexColor(*c, where + ": color");
  const json& path = required(j, "path", where);
  // At least one waypoint is a promise to later code: checkPath and routeInCarFrame both use
  // path[0] without testing for it.
  if (!path.is_array() || path.empty()) fail(where + ": path", "expected a list of waypoints [[x, z], ...] after the spot");
  for (size_t i = 0; i < path.size(); ++i) car.path.push_back(point(path[i], where + ": path[" + std::to_string(i) + "]"));
  return car;
}

LevelExit readExit(const json& j, size_t index, const std::string& label) {
  std::string where = label + ": exits[" + std::to_string(index) + "]";
  expectObject(j, where);
  LevelExit exit;
  exit.id = objectId(j, where);
  where = label + ": exit " + inQuotes(exit.id);
  checkKeys(j, {"id", "at", "size", "heading"}, where);
  exit.at = point(required(j, "at", where), where + ": at");
  // Unlike a car, a gate has to give its size; only its heading may be left out.
  exit.size = positiveSize(required(j, "size", where), where + ": size");
  if (auto h = j.find("heading"); h != j.end()) exit.heading = number(*h, where + ": heading");
  return exit;
}

// ---- checks that need the whole level

void checkPath(const LevelCar& car, const std::vector<LevelExit>& exits, const std::string& label) {
  const std::string where = label + ": car " + inQuotes(car.id) + ": path";
  // The first leg is measured from the parking spot, so the first waypoint may not sit on the spot
  // either.
  Vec2 previous = car.spot;
  for (size_t i = 0; i < car.path.size(); ++i) {
    if (glm::distance(previous, car.path[i]) < LevelMeasures::kMinLeg)
      fail(where + "[" + std::to_string(i) + "]", "waypoint closer than " + std::to_string(LevelMeasures::kMinLeg).substr(0, 4) +
                                                      " to the one before");
    previous = car.path[i];
  }
  // The loop above has already refused legs shorter than kMinLeg, so this leg has a clear
  // direction to normalise.
  Vec2 firstLeg = glm::normalize(car.path[0] - car.spot);
  // A dot product of 0.9999 allows about 0.8 degrees, enough for rounding in slanted bays.
  // routeInCarFrame relies on this rule when it takes the first leg as straight ahead without
  // measuring it.
  if (glm::dot(firstLeg, lot::headingForward(car.heading)) < 0.9999f)
    fail(where + "[0]", "the first leg must run straight ahead out of the bay, along the heading");

  // The whole car sweeps the path: a gate is passed when the path comes within half a car width.
  const float halfWidth = car.size.x / 2;
  std::vector<std::string> passed;
  for (const LevelExit& exit : exits) {
    OrientedRect gate = gateRect(exit).grown(halfWidth);
    Vec2 a = car.spot;
    for (Vec2 b : car.path) {
      // Tested leg by leg from the spot on. The break counts a gate once even if the route crosses
      // it again, so the size of passed is the number of different gates.
      if (gate.meetsSegment(a, b)) {
        passed.push_back(exit.id);
        break;
      }
      a = b;
    }
  }
  if (passed.empty()) fail(where, "never passes an exit gate");
  if (passed.size() > 1) fail(where, "passes the exit gates " + inQuotes(passed[0]) + " and " + inQuotes(passed[1]) + "; a car leaves through one");

  // The contact with the gate must end, and the 0.3 s exit run be over, before the path ends.
  const float halfDiagonal = glm::length(car.size) / 2;
  // Half the diagonal is the farthest any point of the car lies from its centre, so the sum holds
  // whatever way the car faces at the end. A 1.1 x 2.2 car at speed 5 with a delay of 0.3 s needs
  // 1.23 + 1.5 + 0.25 = 2.98.
  const float clearance = halfDiagonal + LevelMeasures::kDriveSpeed * static_cast<float>(CarController::kExitDelay) + 0.25f;
  // Measured against every gate, not only the one passed, so a path may not end close to a
  // neighbouring gate either. The distance is to the gate's real outline, not the grown one used
  // above.
  for (const LevelExit& exit : exits) {
    float d = gateRect(exit).distanceTo(car.path.back());
    if (d < clearance) {
      char buf[160];
      // snprintf cuts the message to the buffer, so a very long id shortens the text and does not
      // overrun it.
      std::snprintf(buf, sizeof buf, "the last waypoint is %.2f from exit '%s'; it must lie at least %.2f beyond it", d, exit.id.c_str(),
                    clearance);
      fail(where + "[" + std::to_string(car.path.size() - 1) + "]", buf);
    }
  }
}

void checkSpots(const LevelDesc& level, const std::string& label) {
  for (size_t i = 0; i < level.cars.size(); ++i) {
    // Each of the two rectangles grows by half the gap, so they begin to overlap when the real
    // outlines come closer than the full gap. The grown car serves for the gates below as well.
    OrientedRect a = carRect(level.cars[i]).grown(LevelMeasures::kSpotGap / 2);
    // Starting at i + 1 compares each pair once and never a car with itself.
    for (size_t k = i + 1; k < level.cars.size(); ++k) {
      if (lot::overlaps(a, carRect(level.cars[k]).grown(LevelMeasures::kSpotGap / 2)))
        fail(label + ": car " + inQuotes(level.cars[i].id) + ": spot",
             "overlaps car " + inQuotes(level.cars[k].id) + " (keep " + std::to_string(LevelMeasures::kSpotGap).substr(0, 3) + " between cars)");
    }
    for (const LevelExit& exit : level.exits)
      if (lot::overlaps(a, gateRect(exit).grown(LevelMeasures::kSpotGap / 2)))
        fail(label + ": car " + inQuotes(level.cars[i].id) + ": spot", "overlaps exit " + inQuotes(exit.id));
  }
}

// ---- building

json vec3(float x, float y, float z) { return json::array({x, y, z}); }
// The one place where a ground point becomes a scene position: p.y goes to z and the height goes
// between.
json ground(Vec2 p, float y) { return vec3(p.x, y, p.y); }
json headingRotation(float heading) { return vec3(0, heading, 0); }
json colorJson(const engine::Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

json shape(const char* kind, json size, const engine::Color& color, bool shadow = true) {
  return {{"type", "Shape"}, {"kind", kind}, {"size", std::move(size)}, {"color", colorJson(color)}, {"castShadow", shadow}};
}

// The car prefab is modelled for a car of this footprint; other sizes scale its body.
constexpr float kPrefabWidth = 1.1f;
constexpr float kPrefabLength = 2.2f;
constexpr float kFrontReach = 0.3f;  // how far the "CarFront" trigger reaches ahead of the nose
// Both the name of the lot's root object and the start of the path each car gives its controller;
// the two have to stay equal for a car to find its waypoints.
constexpr const char* kLotName = "Lot";

// ---- route marks

// A car's route in its own frame (x right, y forward), one direction per leg: the first leg runs
// ahead; each later leg is snapped to ahead, behind, left or right of the car.
std::vector<Vec2> routeInCarFrame(const LevelCar& car) {
  // Directions stay relative to the parked car for the whole route and do not turn with it. Ahead,
  // right, behind is therefore a U-turn, which is what comesBack looks for in the third leg.
  const Vec2 right = lot::headingRight(car.heading), forward = lot::headingForward(car.heading);
  std::vector<Vec2> legs{{0, 1}};
  Vec2 from = car.path[0];
  for (size_t i = 1; i < car.path.size(); ++i) {
    Vec2 d = car.path[i] - from;
    from = car.path[i];
    Vec2 local(glm::dot(d, right), glm::dot(d, forward));
    // The larger part wins, and a tie counts as sideways. At heading 0, a leg from (0, 4) to (3,
    // 5) is local (3, 1) and becomes right, (1, 0).
    Vec2 snapped = std::abs(local.x) >= std::abs(local.y) ? Vec2(local.x > 0 ? 1.0f : -1.0f, 0) : Vec2(0, local.y > 0 ? 1.0f : -1.0f);
    // Exact comparison works because the snapped values are only ever 0, 1 or -1.
    if (snapped == legs.back()) continue;  // straight on: no turn to show
    legs.push_back(snapped);
  }
  return legs;
}

// The bent arrow on a car's roof: the shape of its whole route, every turn and its side, drawn
// as a white line with a dark edge in a 0.8 x 1.6 box of the car's frame (x right, y forward),
// the head at the end of the last leg. Routes of up to three legs show in full; the rest show
// their first three.
// A route whose third leg runs back against the car's heading: a U-turn.
bool comesBack(const std::vector<Vec2>& legs) { return legs.size() >= 3 && legs[2].y < 0; }

std::vector<Vec2> routeGlyph(const std::vector<Vec2>& legs) {
  if (legs.size() == 1) return {{0, -0.75f}, {0, 0.4f}};
  // Multiplying x by side mirrors one drawing for both turns: a right turn climbs at x = -0.2 and
  // ends at 0.12, a left turn climbs at 0.2 and ends at -0.12. The climb is off centre so that the
  // whole bend sits near the middle of the roof.
  const float side = legs[1].x;  // +1 right, -1 left
  if (legs.size() == 2) return {{-0.2f * side, -0.75f}, {-0.2f * side, 0.35f}, {0.12f * side, 0.35f}};
  if (!comesBack(legs)) return {{-0.25f * side, -0.8f}, {-0.25f * side, -0.05f}, {0.25f * side, -0.05f}, {0.25f * side, 0.3f}};
  return {{-0.25f * side, -0.4f}, {-0.25f * side, 0.55f}, {0.25f * side, 0.55f}, {0.25f * side, -0.2f}};
}

constexpr float kHeadWidth = 0.42f;
constexpr float kHeadLength = 0.5f;
constexpr float kLineWidth = kHeadWidth * 0.44f;  // the arrow shape's shaft, so line and head meet flush
// Added to the full width and length of the dark shape, so 0.045 shows on each side of the white
// one.
constexpr float kEdge = 0.09f;
const engine::Color kGlyphColor{1, 1, 1, 1};
const engine::Color kGlyphEdge{0.11f, 0.13f, 0.19f, 1};

// The arguments are x first, which measures from +y towards +x as headings do: (0, 1) gives 0, (1,
// 0) gives 90. The length of d does not matter.
float yawOf(Vec2 d) { return glm::degrees(std::atan2(d.x, d.y)); }

// Two shapes share one centre. The white one is 0.03 high against 0.02 for the dark one, so its
// top stands clear and the dark one shows only as an edge.
json glyphPiece(const std::string& name, Vec2 at, Vec2 along, const char* kind, float width, float length) {
  return {{"name", name},
          {"position", vec3(at.x, 0, at.y)},
          {"rotation", vec3(0, yawOf(along), 0)},
          {"components", json::array({shape(kind, vec3(width + kEdge, 0.02f, length + kEdge), kGlyphEdge, false),
                                      shape(kind, vec3(width, 0.03f, length), kGlyphColor, false)})}};
}

json routeArrowChildren(const LevelCar& car) {
  // The glyph box scales with the car's footprint.
  const Vec2 scale(car.size.x / 1.1f, car.size.y / 2.2f);
  const std::vector<Vec2> legs = routeInCarFrame(car);
  std::vector<Vec2> points = routeGlyph(legs);
  // Only the points are scaled. Line width and head size stay the same on every car, so arrows on
  // small and large cars look equally bold.
  for (Vec2& p : points) p *= scale;
  json pieces = json::array();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Vec2 a = points[i], b = points[i + 1];
    float length = glm::distance(a, b);
    // Each line runs on by half its width into the next, so the corners close.
    pieces.push_back(glyphPiece("Leg " + std::to_string(i), (a + b) * 0.5f, b - a, "box", kLineWidth, length + kLineWidth));
  }
  // The head points along the last drawn line. Its centre lies 0.4 x 0.5 = 0.2 past the end, so a
  // head 0.5 long starts 0.05 before the end and overlaps the line without a gap.
  Vec2 end = points.back(), dir = glm::normalize(points.back() - points[points.size() - 2]);
  pieces.push_back(glyphPiece("Head", end + dir * (kHeadLength * 0.4f), dir, "arrow", kHeadWidth, kHeadLength));
  // A route that comes back ends in a head pointing the way the car faces from: a second, smaller
  // head on the first leg shows which way it sets off.
  if (comesBack(legs)) {
    const Vec2 a = points[0], b = points[1];
    pieces.push_back(glyphPiece("Start", (a + b) * 0.5f, b - a, "arrow", kHeadWidth * 0.9f, kHeadLength * 0.75f));
  }
  return pieces;
}

constexpr float kLaneWidth = 1.5f;

// The lanes of the lot: every stretch of road a car drives after leaving its bay, merged where
// routes share it, clipped to the ground, drawn as lighter asphalt with a centre line under the
// bays and cars.
json laneObjects(const LevelDesc& level, Vec2 lo, Vec2 hi) {
  struct Stretch {
    bool alongX;  // runs along x at z = at, else along z at x = at
    float at, from, to;
  };
  // Legs along an axis can be merged by comparing plain numbers; slanted ones are kept apart and
  // drawn one by one, even where they overlap.
  std::vector<Stretch> stretches;
  std::vector<std::pair<Vec2, Vec2>> slanted;
  // A lane's square ends reach half its width past its points: they stop at the ground's edge.
  const Vec2 inLo = lo + Vec2(kLaneWidth / 2), inHi = hi - Vec2(kLaneWidth / 2);
  for (const LevelCar& car : level.cars) {
    // Starting at 1 leaves out the leg from the spot to the first waypoint, which is the way out
    // of the bay.
    for (size_t i = 1; i < car.path.size(); ++i) {
      // lotGroundBounds ignores each route's last waypoint, so the final leg can run off the
      // ground; clamping ends its lane at the edge. A leg that lies wholly outside may shrink to a
      // point, which is dropped when the lanes are drawn.
      Vec2 a = glm::clamp(car.path[i - 1], inLo, inHi), b = glm::clamp(car.path[i], inLo, inHi);
      if (std::abs(a.y - b.y) < 1e-3f)
        stretches.push_back({true, a.y, std::min(a.x, b.x), std::max(a.x, b.x)});
      else if (std::abs(a.x - b.x) < 1e-3f)
        stretches.push_back({false, a.x, std::min(a.y, b.y), std::max(a.y, b.y)});
      else
        slanted.push_back({a, b});
    }
  }
  // Puts stretches on the same line next to each other, ordered by where they start. The merge
  // below needs this order, as it only looks at the next entry.
  std::sort(stretches.begin(), stretches.end(), [](const Stretch& x, const Stretch& y) {
    return std::tie(x.alongX, x.at, x.from) < std::tie(y.alongX, y.at, y.from);
  });
  std::vector<std::pair<Vec2, Vec2>> lanes;
  for (size_t i = 0; i < stretches.size();) {
    // Grows s while the next stretch on its line starts before s ends. Along one line, 0 to 6, 3
    // to 9 and 12 to 15 become 0 to 9 and 12 to 15. Taking the maximum matters when a short
    // stretch lies inside a longer one, which must not cut it back.
    Stretch s = stretches[i++];
    while (i < stretches.size() && stretches[i].alongX == s.alongX && std::abs(stretches[i].at - s.at) < 1e-3f &&
           stretches[i].from <= s.to + 1e-3f)
      s.to = std::max(s.to, stretches[i++].to);
    lanes.push_back(s.alongX ? std::pair{Vec2(s.from, s.at), Vec2(s.to, s.at)} : std::pair{Vec2(s.at, s.from), Vec2(s.at, s.to)});
  }
  lanes.insert(lanes.end(), slanted.begin(), slanted.end());

  const engine::Color road{0.27f, 0.29f, 0.34f, 1}, line{0.52f, 0.55f, 0.6f, 1};
  json children = json::array();
  for (size_t i = 0; i < lanes.size(); ++i) {
    auto [a, b] = lanes[i];
    float length = glm::distance(a, b);
    // A lane without length has no direction to turn to. Names come from the index, so skipping
    // one leaves a gap in the numbers.
    if (length < 1e-3f) continue;
    const float width = kLaneWidth;
    Vec2 mid = (a + b) * 0.5f;
    // Flat layers are kept apart by height so they do not flicker through each other: the
    // asphalt's top is at 0, lanes at 0.002, bay paint at 0.005. The quad is one lane width longer
    // than its points, half at each end, so two lanes meeting at a corner fill it; the centre line
    // is not extended.
    children.push_back({{"name", std::to_string(i)},
                        {"position", ground(mid, 0.002f)},
                        {"rotation", vec3(0, yawOf(b - a), 0)},
                        {"components", json::array({shape("quad", vec3(width, 0, length + width), road, false),
                                                    shape("box", vec3(0.08f, 0.002f, length), line, false)})}});
  }
  return {{"name", "Lanes"}, {"children", std::move(children)}};
}

json carObject(const LevelCar& car) {
  const float w = car.size.x, l = car.size.y;
  // Changes to the "car" prefab, keyed by child name, with "" for the car's own object; the names
  // have to match the prefab's. The front trigger begins at the nose: for a length of 2.2 its
  // centre is at 1.1 + 0.15 = 1.25 and it covers 1.1 to 1.4. It is narrower than the car, so a
  // neighbour passing close alongside does not meet it as readily.
  json set = {
      {"", {{"CarController", {{"path", std::string(kLotName) + "/Paths/" + car.id}, {"speed", LevelMeasures::kDriveSpeed},
                                {"rotationSpeed", LevelMeasures::kTurnRate}}},
            {"BoxCollider", {{"size", vec3(w, LevelMeasures::kCarHeight, l)}}}}},
      {"CarBody", {{"scale", vec3(w / kPrefabWidth, 1, l / kPrefabLength)}, {"Shape", {{"color", colorJson(car.color)}}}}},
      {"CarFront",
       {{"position", vec3(0, 0, l / 2 + kFrontReach / 2)},
        {"BoxCollider", {{"size", vec3(w * 0.8f, LevelMeasures::kCarHeight * 0.6f, kFrontReach)}}}}},
      // The prefab's plain arrow gives way to the route's bent arrow.
      {"Arrow", {{"position", vec3(0, 0.5f, 0)}, {"Shape", {{"enabled", false}}}, {"children", routeArrowChildren(car)}}},
  };
  return {{"prefab", "car"},
          {"name", car.id},
          {"position", ground(car.spot, LevelMeasures::kRideHeight)},
          {"rotation", headingRotation(car.heading)},
          {"set", std::move(set)}};
}

json pathObject(const LevelCar& car) {
  json points = json::array();
  // Child 0 is the parking spot, so a route of three waypoints has four children and a reversing
  // car can back all the way into its bay. The points share the car's ride height, which keeps the
  // drive level.
  points.push_back({{"name", "0"}, {"position", ground(car.spot, LevelMeasures::kRideHeight)}});
  for (size_t i = 0; i < car.path.size(); ++i)
    points.push_back({{"name", std::to_string(i + 1)}, {"position", ground(car.path[i], LevelMeasures::kRideHeight)}});
  // The name has to be the car's id, since carObject points the controller at "Lot/Paths/<id>".
  return {{"name", car.id}, {"children", std::move(points)}};
}

json bayObject(const LevelCar& car) {
  const engine::Color paint{0.36f, 0.38f, 0.43f, 1};
  // The paint shows 0.175 beyond the car on each side and 0.2 at each end.
  return {{"name", car.id},
          {"position", ground(car.spot, 0.005f)},
          {"rotation", headingRotation(car.heading)},
          {"components", json::array({shape("quad", vec3(car.size.x + 0.35f, 0, car.size.y + 0.4f), paint, false)})}};
}

json exitObject(const LevelExit& exit) {
  const float w = exit.size.x, d = exit.size.y;
  // Sizes and positions are set piece by piece and the object is not scaled, so the posts keep
  // their thickness however wide the gate is and stand at the two ends of its width.
  json set = {
      {"", {{"BoxCollider", {{"size", vec3(w, LevelMeasures::kGateHeight, d)}}}}},
      {"Strip", {{"Shape", {{"size", vec3(w, 0, d)}}}}},
      {"Post L", {{"position", vec3(-w / 2, 0.45f, 0)}}},
      {"Post R", {{"position", vec3(w / 2, 0.45f, 0)}}},
  };
  return {{"prefab", "exit"},
          {"name", exit.id},
          {"position", ground(exit.at, 0)},
          {"rotation", headingRotation(exit.heading)},
          {"set", std::move(set)}};
}

// The lot's one piece of ground: asphalt on a kerb, with rounded corners.
json groundObject(const LevelDesc& level) {
  Vec2 lo, hi;
  lotGroundBounds(level, lo, hi);
  Vec2 centre = (lo + hi) * 0.5f, size = hi - lo;
  // The kerb reaches 0.3 past the asphalt all round. Its top is at -0.07 + 0.05 = -0.02 and the
  // asphalt's at -0.03 + 0.03 = 0, so the kerb shows only as a rim slightly below the road.
  const float kerb = 0.3f;
  json asphalt = {{"type", "Shape"}, {"kind", "roundedBox"}, {"size", vec3(size.x, 0.06f, size.y)},
                  {"color", colorJson({0.22f, 0.24f, 0.28f, 1})}, {"cornerRadius", 0.03f}, {"castShadow", false}};
  json edge = {{"type", "Shape"}, {"kind", "roundedBox"}, {"size", vec3(size.x + 2 * kerb, 0.1f, size.y + 2 * kerb)},
               {"color", colorJson({0.91f, 0.89f, 0.85f, 1})}, {"cornerRadius", 0.05f}, {"castShadow", false}};
  return {{"name", "Ground"},
          {"position", ground(centre, 0)},
          {"children", json::array({{{"name", "Kerb"}, {"position", vec3(0, -0.07f, 0)}, {"components", json::array({edge})}},
                                    {{"name", "Asphalt"}, {"position", vec3(0, -0.03f, 0)}, {"components", json::array({asphalt})}}})}};
}

// The confetti's settings and colours live in its prefab.
json confettiObject() { return {{"prefab", "confetti"}}; }

// "levels/level_003.json" gives "level_003". A path without a slash or without a dot also works:
// the missing part is simply not cut off.
std::string fileStem(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  return name.substr(0, name.rfind('.'));
}

}  // namespace

// The index wraps round, so there may be more cars than colours. Each palette entry has to be a
// colour colorFromHex can read, because the result is used without a test.
engine::Color carPaletteColor(size_t index) { return *engine::colorFromHex(kCarPalette[index % std::size(kCarPalette)]); }

LevelDesc parseLevel(const json& file, const std::string& label) {
  expectObject(file, label);
  checkKeys(file, {"moves", "cars", "exits", "coins"}, label);
  LevelDesc level;

  const json& moves = required(file, "moves", label);
  // The JSON library stores whole numbers from 0 up as unsigned and negative ones as signed. Each
  // kind is compared in its own type, so a huge value cannot wrap into the allowed range before
  // the conversion to int. A value written 5.0 is not a whole number here and is refused.
  if (!moves.is_number_integer() || (moves.is_number_unsigned() ? moves.get<std::uint64_t>() > LevelMeasures::kMaxMoves
                                                                  : moves.get<std::int64_t>() < 0 || moves.get<std::int64_t>() > LevelMeasures::kMaxMoves))
    fail(label + ": moves", "expected a whole number from 0 to " + std::to_string(LevelMeasures::kMaxMoves));
  level.moves = moves.get<int>();

  const json& cars = required(file, "cars", label);
  if (!cars.is_array() || cars.empty()) fail(label + ": cars", "expected a list of at least one car");
  if (cars.size() > LevelMeasures::kMaxCars)
    fail(label + ": cars", std::to_string(cars.size()) + " cars; a lot holds at most " + std::to_string(LevelMeasures::kMaxCars));
  std::set<std::string> ids;
  for (size_t i = 0; i < cars.size(); ++i) {
    level.cars.push_back(readCar(cars[i], i, label));
    // Bays, paths and cars are all named by this id, so a second use would make "Lot/Paths/<id>"
    // ambiguous.
    if (!ids.insert(level.cars.back().id).second) fail(label + ": car " + inQuotes(level.cars.back().id), "id used twice");
  }

  const json& exits = required(file, "exits", label);
  if (!exits.is_array() || exits.empty()) fail(label + ": exits", "expected a list of at least one exit gate");
  // Cleared so that a gate may share its id with a car; they sit under different parents, "Exits"
  // and "Cars".
  ids.clear();
  for (size_t i = 0; i < exits.size(); ++i) {
    level.exits.push_back(readExit(exits[i], i, label));
    if (!ids.insert(level.exits.back().id).second) fail(label + ": exit " + inQuotes(level.exits.back().id), "id used twice");
  }

  // Coins may be left out altogether, but a "coins" key that is present has to hold a list, even
  // if empty.
  if (auto coins = file.find("coins"); coins != file.end()) {
    if (!coins->is_array()) fail(label + ": coins", "expected a list of coins");
    if (coins->size() > LevelMeasures::kMaxCoins)
      fail(label + ": coins", std::to_string(coins->size()) + " coins; a level holds at most " + std::to_string(LevelMeasures::kMaxCoins));
    for (size_t i = 0; i < coins->size(); ++i) {
      std::string where = label + ": coins[" + std::to_string(i) + "]";
      expectObject((*coins)[i], where);
      checkKeys((*coins)[i], {"at"}, where);
      level.coins.push_back({point(required((*coins)[i], "at", where), where + ": at")});
    }
  }

  const int carCount = static_cast<int>(level.cars.size());
  if (level.moves <= carCount)
    fail(label + ": moves", std::to_string(level.moves) + " moves for " + std::to_string(carCount) + " cars: at least " +
                                std::to_string(carCount + 1) + " are needed, since the move that leaves 0 fails the level");
  checkSpots(level, label);
  for (const LevelCar& car : level.cars) checkPath(car, level.exits, label);
  return level;
}

LevelDesc parseLevelText(const std::string& text, const std::string& label) {
  json j;
  try {
    // Parser errors are passed on as LevelFileError, so callers have one type to catch for bad
    // syntax and broken rules. The label went to the parser, so it is not added again here.
    j = engine::parseJsonText(text, label);
  } catch (const engine::SceneError& e) {
    throw LevelFileError(e.what());
  }
  return parseLevel(j, label);
}

LevelDesc loadLevelFile(const std::string& path, const std::string& label) {
  // The label only names the file in messages; the path is what gets opened.
  const std::string name = label.empty() ? path : label;
  std::string text;
  try {
    text = engine::readBoundedFile(path);
  } catch (const engine::FileReadError& e) {
    throw LevelFileError(name + ": " + e.what());
  }
  return parseLevelText(text, name);
}

// Reads the file on every call and parses again only when its text has changed, so an edited level
// is picked up without a restart. The reference leads into the cache entry: a later call that
// finds new text replaces the level behind it.
const LevelDesc& LevelFiles::get(const std::string& assetPath) {
  const std::string path = rt_.assetPath(assetPath);
  std::string text;
  try {
    text = engine::readBoundedFile(path);
  } catch (const engine::FileReadError& e) {
    throw LevelFileError(assetPath + ": " + e.what());
  }
  auto it = parsed_.find(assetPath);
  if (it != parsed_.end() && it->second.text == text) return it->second.level;
  // Parsed before the entry is touched, so a file that fails leaves the earlier text and level in
  // place.
  LevelDesc level = parseLevelText(text, assetPath);
  Parsed& p = parsed_[assetPath];
  p.text = std::move(text);
  p.level = std::move(level);
  return p.level;
}

json levelLotJson(const LevelDesc& level) {
  // Each car adds to three lists, tied together by its id: the bay painted under it, the path it
  // drives and the car itself.
  json bays = json::array(), paths = json::array(), cars = json::array(), exits = json::array(), coins = json::array();
  for (const LevelCar& car : level.cars) {
    bays.push_back(bayObject(car));
    paths.push_back(pathObject(car));
    cars.push_back(carObject(car));
  }
  for (const LevelExit& exit : level.exits) exits.push_back(exitObject(exit));
  for (size_t i = 0; i < level.coins.size(); ++i)
    coins.push_back({{"prefab", "coin"}, {"name", std::to_string(i)}, {"position", ground(level.coins[i].at, LevelMeasures::kRideHeight)}});
  Vec2 lo, hi;
  lotGroundBounds(level, lo, hi);
  json children = json::array({groundObject(level),
                               {{"name", "Bays"}, {"children", std::move(bays)}},
                               {{"name", "Paths"}, {"children", std::move(paths)}},
                               {{"name", "Cars"}, {"children", std::move(cars)}},
                               {{"name", "Exits"}, {"children", std::move(exits)}},
                               {{"name", "Coins"}, {"children", std::move(coins)}},
                               laneObjects(level, lo, hi)});
  return {{"name", kLotName}, {"children", std::move(children)}};
}

namespace {

// The level object without its lot: the budget, the confetti.
json levelShell(const LevelDesc& level) {
  // "Confetti" refers to the child made by confettiObject by name. The object starts inactive, and
  // the lot is built later, on first activation, when the generator made it.
  json components = json::array({{{"type", "VexlotLevelManager"}, {"ParticleConfetti", "Confetti"}, {"MoveToComplete", level.moves}}});
  return {{"name", "Level"}, {"active", false}, {"components", std::move(components)}, {"children", json::array({confettiObject()})}};
}

}  // namespace

// Gives the whole level object with its lot already inside. The generator below leaves the lot out
// and adds a LevelContent to build it instead.
json levelToObjectJson(const LevelDesc& level) {
  json object = levelShell(level);
  object["children"].push_back(levelLotJson(level));
  return object;
}

void lotGroundBounds(const LevelDesc& level, Vec2& lo, Vec2& hi) {
  // Room round the cars and the roads; the gates stand at the edge.
  constexpr float kRoom = 0.6f, kLaneHalfWidth = kLaneWidth / 2;
  // Starts inside out so that the first take sets both corners. This needs at least one car or
  // exit, which parseLevel ensures.
  lo = Vec2(1e9f);
  hi = Vec2(-1e9f);
  auto take = [&](Vec2 a, Vec2 b) {
    lo = glm::min(lo, a);
    hi = glm::max(hi, b);
  };
  for (const LevelCar& c : level.cars) {
    const OrientedRect body = carRect(c);
    take(body.boundsMin() - Vec2(kRoom), body.boundsMax() + Vec2(kRoom));
    // Stops before the last waypoint, which lies beyond the gate and would stretch the ground past
    // it. Each other one claims 0.75 + 0.6 = 1.35 every way: (4, 6) covers 2.65 to 5.35 in x and
    // 4.65 to 7.35 in z.
    for (size_t i = 0; i + 1 < c.path.size(); ++i) take(c.path[i] - Vec2(kLaneHalfWidth + kRoom), c.path[i] + Vec2(kLaneHalfWidth + kRoom));
  }
  for (const LevelExit& e : level.exits) take(gateRect(e).boundsMin(), gateRect(e).boundsMax());
}

// Pads to three digits, so 3 gives "levels/level_003.json"; a larger index simply takes more
// digits.
std::string levelFileName(int levelIndex) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "levels/level_%03d.json", levelIndex);
  return buf;
}

void registerLevelGenerator() {
  engine::SceneLoader::registerGenerator("level", [](const json& entry, engine::Runtime& rt) {
    auto file = entry.find("file");
    if (file == entry.end() || !file->is_string()) throw LevelFileError("\"file\": expected the level file's asset path");
    const std::string rel = file->get<std::string>();
    // Checked now, built when first switched on (LevelContent).
    json object = levelShell(rt.system<LevelFiles>().get(rel));
    object["components"].push_back({{"type", "LevelContent"}, {"file", rel}});
    // Only a default: a "name" in the scene entry replaces it in the loop below.
    object["name"] = fileStem(rel);
    // Lays the scene entry over the generated object. Lists of children and components are added
    // to the generated ones, so the level manager and confetti stay; any other key replaces its
    // value, for example "active". The generator's own two keys are not copied.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() == "generate" || it.key() == "file") continue;
      if ((it.key() == "children" || it.key() == "components") && it->is_array())
        for (const json& item : *it) object[it.key()].push_back(item);
      else
        object[it.key()] = *it;
    }
    return object;
  });
}
