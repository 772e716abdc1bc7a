// Ray casts against a scene of lanes along +Z, one lane per concern.
#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::RayHit;
using engine::RayQuery;

// Casts rays at a fixed layout of colliders and checks which one is hit, where and how far away.
// The fixture gives each concern its own lane in x and steps the world once; a table of rays then
// runs against that layout. Later tests add lanes of their own and look at what a cast sees
// between steps: a moved object or parent counts at once, a changed shape from the next step.
// Infinity as a distance selects the raycast overload that takes no limit.
constexpr float kInf = std::numeric_limits<float>::infinity();

class RaycastTest : public PhysicsTest {
 protected:
  RaycastTest() {
    // Spans z 4.5 to 5.5, so a ray from the origin enters at 4.5. The boxes here carry no
    // recorder, which keeps the console free for the lines of the probing tests.
    box("Near", Vec3(0, 0, 5), Vec3(1), nullptr, false);
    box("Far", Vec3(0, 0, 10), Vec3(1), nullptr, false);

    // Enters at 2.5, ahead of Behind at 5.5, so the result tells whether the trigger was hit or
    // passed through.
    box("Trigger", Vec3(3, 0, 3), Vec3(1), nullptr, false).get<engine::BoxCollider>()->isTrigger = true;
    box("Behind", Vec3(3, 0, 6), Vec3(1), nullptr, false);

    box("Ignored", Vec3(6, 0, 3), Vec3(1), nullptr, false).setLayer(engine::kIgnoreRaycastLayer);
    box("Layer5", Vec3(6, 0, 6), Vec3(1), nullptr, false).setLayer(5);

    Object& big = object("Big", Vec3(9, 0, 5));
    big.transform().setLocalScale(Vec3(2));
    // The scale sits on the parent alone; the sphere must inherit it to be entered at z = 5 - 1 =
    // 4.
    object("Ball", Vec3(0), &big).add<engine::SphereCollider>().radius = 0.5f;  // radius 1 in the world

    Object& shifted = box("Shifted", Vec3(12, 0, 10), Vec3(1), nullptr, false);
    shifted.transform().setLocalScale(Vec3(2));
    // The offset scales with the object: 10 + 2 * -2 = 6, and the near face lies at 5. An unscaled
    // offset would put the centre at 8.
    shifted.get<engine::BoxCollider>()->center = Vec3(0, 0, -2);  // world centre z = 6, half size 1

    Object& turned = box("Turned", Vec3(15, 0, 10), Vec3(1), nullptr, false);
    turned.transform().setLocalRotation(engine::fromEulerDegrees(Vec3(0, 180, 0)));
    // The half turn flips the offset to -2, so the near face is at 7.5; left unturned, the box
    // would be entered at 11.5.
    turned.get<engine::BoxCollider>()->center = Vec3(0, 0, 2);  // world centre z = 8

    // Shapes count from the next step, so the sizes and centres set above need this one before a
    // cast can rely on them.
    h_.stepFrames(1);
  }
};

struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  float maxDistance;
  RayQuery query;
  const char* expected;  // null: no hit
  float distance;
  friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class RaycastCases : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCases, HitsTheExpectedCollider) {
  const RayCase& c = GetParam();
  RayHit hit;
  // Both overloads are exercised by the one table; a finite limit goes to the one that takes a
  // distance.
  bool found = std::isinf(c.maxDistance) ? world().raycast(c.origin, c.direction, hit, c.query)
                                         : world().raycast(c.origin, c.direction, c.maxDistance, hit, c.query);
  if (!c.expected) {
    EXPECT_FALSE(found) << "hit " << (found ? hit.object->name() : "");
    return;
  }
  // Stops here on a miss, since the lines below follow the hit's object and collider pointers.
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.object->name(), c.expected);
  EXPECT_EQ(hit.collider->object().name(), c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  // Distances are world lengths whatever the direction's length: (0, 0, 7) still gives 4.5 for
  // Near, so the expected point needs the unit direction.
  Vec3 dir = glm::normalize(c.direction);
  EXPECT_NEAR(glm::length(hit.point - (c.origin + dir * c.distance)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(hit.normal + dir), 0.0f, 1e-3f) << "every target is hit face on";
}

const RayQuery kDefault{};
const RayQuery kNoTriggers{false, engine::kDefaultRaycastLayers};
const RayQuery kAllLayers{true, engine::kAllLayers};
// Clears bit 5 from the default mask, which already leaves out the ignored layer, so the lane at x
// = 6 has nothing left to hit.
const RayQuery kNotLayer5{true, engine::kDefaultRaycastLayers & ~(1u << 5)};

// A collider the ray starts in is skipped altogether, its exit included: from z = 5 inside Near,
// the hit is Far's face at 9.5, hence 4.5. TooShort stops at 4, half a unit before Near.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastCases,
    ::testing::Values(RayCase{"Nearest", Vec3(0), Vec3(0, 0, 1), kInf, kDefault, "Near", 4.5f},
                      RayCase{"NearestBackwards", Vec3(0, 0, 20), Vec3(0, 0, -1), kInf, kDefault, "Far", 9.5f},
                      RayCase{"UnitLessDirection", Vec3(0), Vec3(0, 0, 7), 100.0f, kDefault, "Near", 4.5f},
                      RayCase{"TooShort", Vec3(0), Vec3(0, 0, 1), 4.0f, kDefault, nullptr, 0},
                      RayCase{"ZeroDirection", Vec3(0), Vec3(0), kInf, kDefault, nullptr, 0},
                      RayCase{"SkipsTheBoxItStartsIn", Vec3(0, 0, 5), Vec3(0, 0, 1), kInf, kDefault, "Far", 4.5f},
                      RayCase{"SkipsTheSphereItStartsIn", Vec3(9, 0, 5), Vec3(0, 0, 1), kInf, kDefault, nullptr, 0},
                      RayCase{"HitsTriggers", Vec3(3, 0, 0), Vec3(0, 0, 1), kInf, kDefault, "Trigger", 2.5f},
                      RayCase{"SkipsTriggers", Vec3(3, 0, 0), Vec3(0, 0, 1), kInf, kNoTriggers, "Behind", 5.5f},
                      RayCase{"SkipsIgnoreRaycastLayer", Vec3(6, 0, 0), Vec3(0, 0, 1), kInf, kDefault, "Layer5", 5.5f},
                      RayCase{"AllLayers", Vec3(6, 0, 0), Vec3(0, 0, 1), kInf, kAllLayers, "Ignored", 2.5f},
                      RayCase{"MaskedOutLayer", Vec3(6, 0, 0), Vec3(0, 0, 1), 50.0f, kNotLayer5, nullptr, 0},
                      RayCase{"ParentScaledSphere", Vec3(9, 0, 0), Vec3(0, 0, 1), kInf, kDefault, "Ball", 4.0f},
                      RayCase{"ScaledCentre", Vec3(12, 0, 0), Vec3(0, 0, 1), kInf, kDefault, "Shifted", 5.0f},
                      RayCase{"RotatedCentre", Vec3(15, 0, 0), Vec3(0, 0, 1), kInf, kDefault, "Turned", 7.5f}),
    [](const auto& tc) { return std::string(tc.param.name); });

/// In its update (after this frame's physics step) moves a rig into the lane x = -5, casts, moves
/// it out again, casts again, and logs both results.
class Prober : public engine::Behaviour {
 public:
  // Must be set before the first update, which uses it unchecked.
  Object* rig = nullptr;
  // No physics step runs between the moves and the casts, so both results depend on the world
  // taking in the new transforms when it is asked.
  void onUpdate() override {
    auto& w = runtime().system<engine::PhysicsWorld>();
    RayHit hit;
    rig->transform().setLocalPosition(Vec3(-5, 0, 5));
    log(std::string("in: ") + (w.raycast(Vec3(-5, 0, 0), Vec3(0, 0, 1), hit) ? hit.object->name() : "-"));
    rig->transform().setLocalPosition(Vec3(100, 0, 5));
    log(std::string("out: ") + (w.raycast(Vec3(-5, 0, 0), Vec3(0, 0, 1), hit) ? hit.object->name() : "-"));
  }
};

TEST_F(RaycastTest, SeesObjectsMovedEarlierInTheSameFrame) {
  Object& rig = object("Rig", Vec3(100, 0, 5));
  box("Target", Vec3(0, 0, 1), Vec3(1), &rig, false);  // moves with its parent
  h_.stepFrames(1);
  lines();
  // Created after the step, so the probe updates once in the next frame and logs exactly two
  // lines.
  object("Probe", Vec3(0)).add<Prober>().rig = &rig;
  h_.stepFrames(1);
  EXPECT_THAT(lines(), ::testing::ElementsAre("in: Target", "out: -"));
}

TEST_F(RaycastTest, SeesAColliderMovedWithTheParentItWasMovedUnder) {
  Object& first = object("First", Vec3(100, 0, 5));
  Object& second = object("Second", Vec3(200, 0, 5));
  Object& target = box("Target", Vec3(0, 0, 1), Vec3(1), &first, false);
  h_.stepFrames(1);
  // The target keeps its local place: with Second at (-5, 0, 5) it stands at z = 6 in the lane.
  // Had it kept its world place it would be at x = -105, and the first cast would miss.
  target.setParent(&second);
  h_.stepFrames(1);
  lines();
  object("Probe", Vec3(0)).add<Prober>().rig = &second;
  h_.stepFrames(1);
  EXPECT_THAT(lines(), ::testing::ElementsAre("in: Target", "out: -"));
}

TEST_F(RaycastTest, OfTwoEnteredAtTheSameDistanceTheEarlierColliderIsHit) {
  // Side by side along x, the ray down their common edge: both are entered at the same distance,
  // whichever of them lies on the left.
  for (float firstAt : {-20.0f, -21.0f}) {
    // The first round's boxes stay in the scene, so the second round gets its own z. Its ray
    // starts at z = 30, on the plane between the earlier two, and the distance of 9.5 shows that
    // the newer pair was hit.
    const float z = firstAt == -20.0f ? 30.0f : 40.0f;
    box("Added first", Vec3(firstAt, 0, z), Vec3(1), nullptr, false);
    box("Added second", Vec3(firstAt == -20.0f ? -21.0f : -20.0f, 0, z), Vec3(1), nullptr, false);
    h_.stepFrames(1);
    RayHit hit;
    ASSERT_TRUE(world().raycast(Vec3(-20.5f, 0, z - 10), Vec3(0, 0, 1), 10, hit));
    EXPECT_EQ(hit.object->name(), "Added first") << "first at x = " << firstAt;
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
  }
}

struct ShapeChange {
  const char* name;
  // Gets both objects, so that a case can change the collider itself or the parent it inherits its
  // scale from.
  void (*apply)(Object& parent, engine::BoxCollider& box);
  friend void PrintTo(const ShapeChange& c, std::ostream* os) { *os << c.name; }
};

class ShapeChangeTest : public RaycastTest, public ::testing::WithParamInterface<ShapeChange> {};

TEST_P(ShapeChangeTest, CountsFromTheNextStep) {
  Object& parent = object("Parent", Vec3(-30, 0, 5));
  Object& child = box("Child", Vec3(0), Vec3(1), &parent, false);
  h_.stepFrames(1);
  RayHit hit;
  ASSERT_TRUE(world().raycast(Vec3(-30, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  GetParam().apply(parent, *child.get<engine::BoxCollider>());
  // Unlike a move, a change of shape leaves casts as they were until the world steps, so the old
  // distance is still right here.
  ASSERT_TRUE(world().raycast(Vec3(-30, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_FLOAT_EQ(hit.distance, 4.5f) << "not before the step";
  h_.stepFrames(1);
  ASSERT_TRUE(world().raycast(Vec3(-30, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_FLOAT_EQ(hit.distance, 3.5f);
}

// Each change brings the near face from 4.5 to 3.5, so one expectation serves all: 5 - 1.5 for the
// size and for the parent's scale, and 4 - 0.5 for the centre.
INSTANTIATE_TEST_SUITE_P(
    Changes, ShapeChangeTest,
    ::testing::Values(ShapeChange{"Size", [](Object&, engine::BoxCollider& b) { b.size = Vec3(3); }},
                      ShapeChange{"Centre", [](Object&, engine::BoxCollider& b) { b.center = Vec3(0, 0, -1); }},
                      ShapeChange{"ParentScale", [](Object& p, engine::BoxCollider&) { p.transform().setLocalScale(Vec3(3)); }}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace physics_test
