// Contact and trigger notifications, driven frame by frame through the harness.
#include <algorithm>
#include <functional>

#include <gmock/gmock.h>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Moves boxes about a small scene one frame at a time and compares the exact notification lines
// with those expected. Each test builds its objects with the fixture's helpers, changes something
// between frames and steps the harness; the world then calls the behaviours, whose recorders write
// to the console. Reading the lines also clears them, so a check sees what was logged since the
// last read, and a leftover line from an earlier step fails a later check. Pairs can end without a
// line, so several tests ask the world for its touching pair count as well.
struct GateCase {
  const char* name;
  bool gateIsBody;
  friend void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
};

class GateTest : public PhysicsTest, public ::testing::WithParamInterface<GateCase> {};

// A unit box slides along X through a gate 0.2 thick: they overlap while |x| < 0.6. The positions
// 0.01 outside that range lie within the distance at which the collision library keeps points.
TEST_P(GateTest, BeginsOnOverlapAndEndsOnlyOnceFullyLeft) {
  Object& gate = box("Gate", Vec3(0), Vec3(0.2f, 1, 1));
  if (GetParam().gateIsBody) gate.add<engine::Body>();
  Object& car = bodyBox("Car", Vec3(-2, 0, 0));
  // The recorder prints "-" when the other collider has no body. The car has one in both cases, so
  // the gate's lines read body=Car throughout and the parameter changes just the car's lines.
  const std::string gateBody = GetParam().gateIsBody ? "Gate" : "-";

  struct Step {
    float x;
    std::vector<std::string> expected;
  };
  // The empty steps matter as much as the full ones. At 0 and 0.59 the pair still overlaps, so a
  // begin repeated per frame would fail there. At -0.61 and 0.61 a gap of 0.01 remains, so
  // counting points kept across a gap as touching would begin a step early or end a step late.
  const std::vector<Step> steps = {
      {-2.0f, {}},
      {-0.61f, {}},
      {-0.59f, {"Gate begin Car own=Gate body=Car", "Car begin Gate own=Car body=" + gateBody}},
      {0.0f, {}},
      {0.59f, {}},
      {0.61f, {"Gate end Car own=Gate body=Car", "Car end Gate own=Car body=" + gateBody}},
      {2.0f, {}},
  };
  for (const Step& s : steps) {
    car.transform().setLocalPosition(Vec3(s.x, 0, 0));
    h_.stepFrames(1);
    // Read at every step because the read empties the console. The two sides may report in either
    // order.
    EXPECT_THAT(lines(), ::testing::UnorderedElementsAreArray(s.expected)) << "car at x=" << s.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Gates, GateTest, ::testing::Values(GateCase{"StaticGate", false}, GateCase{"MovingGate", true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Unit boxes overlap while their centres are less than 1 apart. The car starts 0.5 from A and
// lands 0.5 from B, 5.5 from A, so a single step both ends one pair and begins another.
TEST_F(PhysicsTest, EndsAreDeliveredBeforeBeginsOfTheSameStep) {
  // B joins the world before A, so a key order alone would put B's begin first.
  box("B", Vec3(5, 0, 0));
  box("A", Vec3(0));
  Object& car = bodyBox("Car", Vec3(0.5f, 0, 0));
  h_.stepFrames(1);
  // Drops the begin lines of A and the car, so that the four lines counted below all come from the
  // move.
  lines();
  car.transform().setLocalPosition(Vec3(5.5f, 0, 0));
  h_.stepFrames(1);
  auto l = lines();
  // Must stop the test on a mismatch: the iterators two past the beginning would be invalid on a
  // shorter list. Comparing the halves separately fixes ends before begins and leaves the order
  // within each half open.
  ASSERT_EQ(l.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(l.begin(), l.begin() + 2),
              UnorderedElementsAre("A end Car own=A body=Car", "Car end A own=Car body=-"));
  EXPECT_THAT(std::vector<std::string>(l.begin() + 2, l.end()),
              UnorderedElementsAre("B begin Car own=B body=Car", "Car begin B own=Car body=-"));
}

// More touching pairs than the world keeps pooled (a few hundred): every one is found, and every
// one ends when the crowd parts.
TEST_F(PhysicsTest, ACrowdPastThePooledPairsTouchesAndPartsInFull) {
  constexpr int kBodies = 40;  // 780 pairs
  std::vector<Object*> crowd;
  // The first and last box are 0.39 apart, well under their width of 1, so every box overlaps
  // every other.
  for (int i = 0; i < kBodies; ++i) crowd.push_back(&bodyBox("B" + std::to_string(i), Vec3(0.01f * static_cast<float>(i), 0, 0)));
  h_.stepFrames(1);
  EXPECT_EQ(world().touchingPairCount(), static_cast<size_t>(kBodies * (kBodies - 1) / 2));
  // Spacing 3 with boxes 1 wide leaves gaps of 2, so no pair can survive the move.
  for (int i = 0; i < kBodies; ++i) crowd[static_cast<size_t>(i)]->transform().setLocalPosition(Vec3(3.0f * static_cast<float>(i), 0, 0));
  h_.stepFrames(1);
  EXPECT_EQ(world().touchingPairCount(), 0u);
}

class RecordPoint : public engine::Behaviour {
 public:
  void onContactBegin(const engine::Contact& c) override { point = c.point; }
  // Starts far outside the range the test accepts, so a callback that never ran fails the test
  // instead of passing by chance.
  Vec3 point{100};
};

// The gate spans x -0.1 to 0.1 and the car -1.05 to -0.05, so they share -0.1 to -0.05. The limits
// allow 0.01 more on either side, and likewise around the shared half height of 0.5.
TEST_F(PhysicsTest, ContactPointLiesInTheOverlap) {
  box("Gate", Vec3(0), Vec3(0.2f, 1, 1));
  Object& car = bodyBox("Car", Vec3(-0.55f, 0, 0));
  auto& rec = car.add<RecordPoint>();
  h_.stepFrames(1);
  EXPECT_GE(rec.point.x, -0.11f);
  EXPECT_LE(rec.point.x, -0.04f);
  EXPECT_LE(std::abs(rec.point.y), 0.51f);
}

// A car whose front is a trigger child drives its front into a wall and out again.
TEST_F(PhysicsTest, TriggerEnterReachesBothSidesBodyAndDisabledBehavioursAndEndsSilently) {
  // The wall's near face is at x = 1.5, exactly where the front's far face starts out. Moving the
  // car to 0.2 pushes the front 0.2 into the wall, while the hull ends at 0.7 and stays clear.
  Object& wall = box("Wall", Vec3(2, 0, 0));
  Object& car = object("Car", Vec3(0));
  car.add<engine::Body>();
  car.add<Recorder>();
  box("Hull", Vec3(0), Vec3(1), &car, false);
  Object& front = box("Front", Vec3(1, 0, 0), Vec3(1), &car);
  front.get<engine::BoxCollider>()->isTrigger = true;
  // The front's line is still expected below, which pins down that trigger calls reach a disabled
  // behaviour.
  front.get<Recorder>()->setEnabled(false);
  (void)wall;

  h_.stepFrames(1);
  EXPECT_THAT(lines(), IsEmpty()) << "touching faces do not overlap";

  // Front's side is told twice, on its own object and on the car that carries its body, and both
  // name Front as the own collider. The wall has no body, hence "-", while the wall itself sees
  // object Front but body Car.
  const std::vector<std::string> enter = {"Front trigger Wall own=Front body=-", "Car trigger Wall own=Front body=-",
                                          "Wall trigger Front own=Wall body=Car"};
  car.transform().setLocalPosition(Vec3(0.2f, 0, 0));
  h_.stepFrames(1);
  EXPECT_THAT(lines(), ::testing::UnorderedElementsAreArray(enter));
  h_.stepFrames(3);
  EXPECT_THAT(lines(), IsEmpty()) << "staying inside reports nothing";

  car.transform().setLocalPosition(Vec3(-1, 0, 0));
  h_.stepFrames(2);
  EXPECT_THAT(lines(), IsEmpty()) << "trigger pairs end without a notification";

  car.transform().setLocalPosition(Vec3(0.2f, 0, 0));
  h_.stepFrames(1);
  EXPECT_THAT(lines(), ::testing::UnorderedElementsAreArray(enter)) << "a trigger that was left can be entered again";
}

struct PairCase {
  const char* name;
  bool firstBody;     // a Body on the parent of both colliders
  bool secondBody;    // a Body on the second collider's own object
  bool secondTrigger;
  // Two for a reported pair, one line from each side's recorder, and zero for a pair that must not
  // exist. The test derives the expected touching count from it too.
  size_t expectedLines;
  friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

class PairRuleTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// The centres are 0.3 apart in every case, so the boxes overlap throughout and the outcome depends
// on the bodies alone. In NestedBody the second collider belongs to the body on its own object,
// not to the one on its parent, or the pair would count as one body and stay silent.
TEST_P(PairRuleTest, OverlappingCollidersReportOnlyAcrossBodies) {
  const PairCase& p = GetParam();
  Object& root = object("Root", Vec3(0));
  if (p.firstBody) root.add<engine::Body>();
  box("A", Vec3(0), Vec3(1), &root);
  Object& b = box("B", Vec3(0.3f, 0, 0), Vec3(1), &root);
  if (p.secondBody) b.add<engine::Body>();
  b.get<engine::BoxCollider>()->isTrigger = p.secondTrigger;
  // Several frames, so that a pair reported again while it rests would push the line count past
  // two.
  h_.stepFrames(3);
  EXPECT_EQ(lines().size(), p.expectedLines);
  EXPECT_EQ(world().touchingPairCount(), p.expectedLines ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairRuleTest,
                         ::testing::Values(PairCase{"SameBodySolids", true, false, false, 0},
                                           PairCase{"SameBodyTrigger", true, false, true, 0},
                                           PairCase{"TwoStatics", false, false, false, 0},
                                           PairCase{"NestedBody", true, true, false, 2},
                                           PairCase{"BodyAgainstStatic", false, true, true, 2}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PhysicsTest, BodyAddedLaterMakesStaticCollidersTouch) {
  box("A", Vec3(0));
  Object& b = box("B", Vec3(0.3f, 0, 0));
  h_.stepFrames(1);
  ASSERT_THAT(lines(), IsEmpty());
  // Nothing moves here: gaining a body is by itself enough for the overlapping pair to be taken up
  // at the next step.
  b.add<engine::Body>();
  h_.stepFrames(1);
  EXPECT_THAT(lines(), UnorderedElementsAre("A begin B own=A body=B", "B begin A own=B body=-"));
}

struct OffCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture; each gets the runtime and
  // both objects and uses what it needs.
  void (*switchOff)(engine::Runtime&, Object& car, Object& gate);
  friend void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }
};

class SwitchOffTest : public PhysicsTest, public ::testing::WithParamInterface<OffCase> {};

TEST_P(SwitchOffTest, EndsTheContactWithoutNotifications) {
  Object& gate = box("Gate", Vec3(0));
  Object& car = bodyBox("Car", Vec3(0.5f, 0, 0));
  h_.stepFrames(1);
  // Makes sure there was a contact to end and clears its lines; without it the empty result below
  // would prove nothing.
  ASSERT_EQ(lines().size(), 2u);

  // One case destroys the gate, so neither object is used after this call and the checks read the
  // console and the world instead.
  GetParam().switchOff(h_.runtime(), car, gate);
  h_.stepFrames(2);
  EXPECT_THAT(lines(), IsEmpty());
  EXPECT_EQ(world().touchingPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SwitchOffTest,
    ::testing::Values(OffCase{"CarOff", [](engine::Runtime&, Object& car, Object&) { car.setActive(false); }},
                      OffCase{"GateOff", [](engine::Runtime&, Object&, Object& gate) { gate.setActive(false); }},
                      OffCase{"ColliderDisabled",
                              [](engine::Runtime&, Object& car, Object&) { car.get<engine::BoxCollider>()->setEnabled(false); }},
                      OffCase{"GateDestroyed", [](engine::Runtime& rt, Object&, Object& gate) { rt.destroy(gate); }}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PhysicsTest, SwitchedBackOnTheContactBeginsAgain) {
  box("Gate", Vec3(0));
  Object& car = bodyBox("Car", Vec3(0.5f, 0, 0));
  h_.stepFrames(1);
  lines();
  car.setActive(false);
  // Gives the world a step with the car off. Its lines are not read separately, so the final check
  // also shows that this step logged nothing.
  h_.stepFrames(1);
  car.setActive(true);
  h_.stepFrames(1);
  EXPECT_THAT(lines(), UnorderedElementsAre("Gate begin Car own=Gate body=Car", "Car begin Gate own=Car body=-"));
}

class SwitchOtherOff : public engine::Behaviour {
 public:
  // Runs while the step's notifications are being handed out, so the other side changes state
  // before its own turn.
  void onContactBegin(const engine::Contact& c) override { c.otherObject->setActive(false); }
};

TEST_F(PhysicsTest, CallbackSwitchingTheOtherSideOffCancelsItsDelivery) {
  // The gate joins the world first, so its side is told first.
  Object& gate = box("Gate", Vec3(0));
  // Added after the gate's recorder, which has therefore logged its line by the time the car goes
  // off.
  gate.add<SwitchOtherOff>();
  Object& car = bodyBox("Car", Vec3(0.5f, 0, 0));
  h_.stepFrames(3);
  // Exactly one line over three frames: the car's begin is dropped, and no end follows for either
  // side.
  EXPECT_THAT(lines(), ElementsAre("Gate begin Car own=Gate body=Car"));
  EXPECT_FALSE(car.activeInHierarchy());
  EXPECT_EQ(world().touchingPairCount(), 0u);
}

class Thrower : public engine::Behaviour {
 public:
  void onContactBegin(const engine::Contact&) override { throw engine::SetupError("broken wiring"); }
};

TEST_F(PhysicsTest, ThrowingCallbackIsReportedAndOthersStillRun) {
  Object& gate = box("Gate", Vec3(0));  // its first recorder runs before the thrower
  gate.add<Thrower>();
  gate.add<Recorder>();  // and this one after it
  bodyBox("Car", Vec3(0.5f, 0, 0));
  h_.stepFrames(1);
  // Kept in a variable because three counts need the same lines and a second read would find the
  // console empty.
  auto l = lines();
  EXPECT_EQ(std::count(l.begin(), l.end(), "Gate begin Car own=Gate body=Car"), 2);
  EXPECT_EQ(std::count(l.begin(), l.end(), "Car begin Gate own=Car body=-"), 1);
  // The exception's text reaches the same console behind the name of the call. Searching within
  // the line leaves the rest of its wording open.
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("contact begin: broken wiring") != std::string::npos; }), 1);
}

// Pairs whose colliders keep their poses and shapes keep the points they had; anything that changes
// either side (a resize or a new centre at rest included) is collided afresh.
TEST_F(PhysicsTest, PairsAtRestKeepTheirContactsAndChangesAtRestAreSeen) {
  Object& a = bodyBox("A", Vec3(0));
  Object& b = bodyBox("B", Vec3(1.5f, 0, 0));
  // References into B's collider, so the steps below change its shape directly, without moving
  // either object.
  auto& bBox = b.get<engine::BoxCollider>()->size;
  auto& bCenter = b.get<engine::BoxCollider>()->center;
  struct Step {
    const char* what;
    std::function<void()> change;
    // Holds for the first frame after the change; the touching count must hold for all three.
    std::vector<std::string> expected;
    size_t touching;
  };
  const std::vector<std::string> begin = {"A begin B own=A body=B", "B begin A own=B body=A"};
  const std::vector<std::string> end = {"A end B own=A body=B", "B end A own=B body=A"};
  // Each step starts from the state the last one left, so their order matters. A ends at 0.5 and B
  // begins at 1. Width 2.2 brings B's face to 0.4, and so does the centre at -0.6 with width 1: an
  // overlap of 0.1 each time.
  const std::vector<Step> steps = {
      {"apart", [] {}, {}, 0},
      {"B grown into A where it stands", [&] { bBox = Vec3(2.2f, 1, 1); }, begin, 1},
      {"at rest", [] {}, {}, 1},
      {"A set to where it is", [&] { a.transform().setLocalPosition(Vec3(0)); }, {}, 1},
      {"B shrunk back", [&] { bBox = Vec3(1); }, end, 0},
      {"B's centre moved into A", [&] { bCenter = Vec3(-0.6f, 0, 0); }, begin, 1},
      {"at rest again", [] {}, {}, 1},
      {"A nudged a hair deeper", [&] { a.transform().setLocalPosition(Vec3(1e-4f, 0, 0)); }, {}, 1},
      {"A moved away", [&] { a.transform().setLocalPosition(Vec3(-3, 0, 0)); }, end, 0},
      {"A back into B", [&] { a.transform().setLocalPosition(Vec3(0)); }, begin, 1},
  };
  for (const Step& s : steps) {
    s.change();
    // The second and third frames change nothing, so they must log nothing and keep the count,
    // whether the pair touches or not.
    for (int frame = 0; frame < 3; ++frame) {
      h_.stepFrames(1);
      EXPECT_THAT(lines(), ::testing::UnorderedElementsAreArray(frame == 0 ? s.expected : std::vector<std::string>{})) << s.what << ", frame " << frame;
      EXPECT_EQ(world().touchingPairCount(), s.touching) << s.what << ", frame " << frame;
    }
  }
}

}  // namespace
}  // namespace physics_test
