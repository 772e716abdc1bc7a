// A car that runs into another: the reverse walks its waypoints back and puts it on its spot;
// the car it hit is nudged and is home again within the nudge's 1-second cut-off.
#include "engine/animation.h"
#include "engine/harness.h"
#include "engine/registry.h"
#include "engine/audio.h"
#include "engine/shape.h"
#include "gameplay/car_impact.h"
#include "gameplay/ping_pong_front.h"
#include "gameplay/ping_pong_movement.h"
#include "gameplay/register.h"
#include "lot_fixture.h"

namespace gameplaytest {
namespace {

// "x" leaves its bay north, turns east, then north again into the back of "y".
const char* kRearHit = R"({"moves": 5,
  "cars": [{"id": "x", "spot": [0, -6], "path": [[0, -3], [4, -3], [4, 20]]},
           {"id": "y", "spot": [4, 2], "path": [[4, 20]]}],
  "exits": [{"id": "north", "at": [0, 10], "size": [12, 0.6]}]})";
// "x" drives north into the front of "y", which faces it.
const char* kHeadOn = R"({"moves": 5,
  "cars": [{"id": "x", "spot": [0, -6], "path": [[0, 20]]},
           {"id": "y", "spot": [0, 2], "heading": 180, "path": [[0, -20]]}],
  "exits": [{"id": "north", "at": [0, 10], "size": [12, 0.6]},
            {"id": "south", "at": [0, -10], "size": [12, 0.6], "heading": 180}]})";

class Hit : public Lot {
 protected:
  void loadFixture(const char* level) { loadLevelText(level); }
};

// Follows the whole reverse by recording each change of the waypoint index, then compares the
// car's place and heading with those taken before the tap.
TEST_F(Hit, ReverseWalksTheWaypointsBackAndPutsTheCarOnItsSpot) {
  loadFixture(kRearHit);
  const engine::Vec3 spot = car("x").transform().position();
  const engine::Quat heading = car("x").transform().rotation();
  tapCar("x");
  CarController& x = controller("x");
  ASSERT_TRUE(h->runUntil([&] { return x.isMovingBackward; }, 5));
  // The index counts from 0 and the console line from 1, so index 2 and "waypoint 3" are the same
  // point, [4, 20].
  EXPECT_EQ(x.currentWaypointIndex, 2) << "hit on the way to waypoint 3";
  EXPECT_EQ(car("x").require<engine::AudioSource>().clip->name, "hit");
  EXPECT_GT(linesExactly("Car encountered an obstacle at waypoint 3"), 0u) << "the forward probe saw y ahead";

  // Starts with the index at the moment of the hit; after that, an entry is added when the index
  // differs from the last one, so many frames on one leg give one entry.
  std::vector<int> targets{x.currentWaypointIndex};
  ASSERT_TRUE(h->runUntil(
      [&] {
        // Recorded before the check that ends the run. The reset from -1 to 0 can come in the same
        // frame as the end of the reverse and would otherwise be missed.
        if (x.currentWaypointIndex != targets.back()) targets.push_back(x.currentWaypointIndex);
        if (!x.isMovingBackward) return true;
        EXPECT_FALSE(car("x").child(0).child(4).activeSelf());
        EXPECT_FALSE(car("x").child(0).child(5).activeSelf());
        EXPECT_TRUE(car("x").find("Arrow")->activeSelf());
        return false;
      },
      6));
  EXPECT_EQ(targets, (std::vector<int>{2, 1, 0, -1, 0}))
      << "backs to waypoints 2, 1 and 0 in turn, drops below 0, and is reset to 0 with the car put back";
  EXPECT_FALSE(x.enabled());
  EXPECT_LT(glm::distance(car("x").transform().position(), spot), 1e-4f);
  // A rotation and its negated quaternion are the same heading, hence the absolute value. Above
  // 0.9999 the two headings differ by less than about 1.7 degrees.
  EXPECT_GT(std::abs(glm::dot(car("x").transform().rotation(), heading)), 0.9999f);
  EXPECT_FALSE(manager().BoolMoving);
  EXPECT_TRUE(car("x").child(0).require<engine::Animator>().enabled());
  EXPECT_EQ(errorLines(), 0u);
}

struct HitCase {
  const char* name;
  const char* level;
  bool front;  // the hit car's front trigger was entered: "merlo" and PingPongFront
  friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
};

class HitNudge : public Hit, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitNudge, HitCarIsNudgedAndHomeWithinTheCutOff) {
  loadFixture(GetParam().level);
  const engine::Vec3 home = car("y").transform().position();
  PingPongNudge& movement = car("y").require<PingPongMovement>();
  PingPongNudge& front = car("y").require<PingPongFront>();
  // Both nudges are handled through their base type, so one test body serves both rows: `nudge` is
  // the one that must run, `other` the one that must stay off.
  PingPongNudge& nudge = GetParam().front ? front : movement;
  PingPongNudge& other = GetParam().front ? movement : front;
  tapCar("x");
  ASSERT_TRUE(h->runUntil([&] { return nudge.enabled(); }, 5));
  EXPECT_FALSE(other.enabled());
  EXPECT_EQ(linesExactly("merlo"), GetParam().front ? 1u : 0u);

  const double start = h->runtime().time().time;
  float farthest = 0;
  double homeAt = -1;
  h->runUntil(
      [&] {
        float d = glm::distance(car("y").transform().position(), home);
        farthest = std::max(farthest, d);
        // Notes the first time the car is within the home distance. Without the test on `farthest`
        // the car would count as home before it had moved at all.
        if (homeAt < 0 && farthest > 0 && d < PingPongNudge::kHomeDistance) homeAt = h->runtime().time().time - start;
        return !nudge.enabled();
      },
      2);
  EXPECT_NEAR(farthest, 0.3f, 0.05f) << "slides its nudge distance out";
  EXPECT_GT(homeAt, 0) << "came home";
  EXPECT_LT(homeAt, PingPongNudge::kCutOff);
  // The nudge is timed from the frame in which it was seen enabled, so the end may be off by a
  // frame; 1.5 / 60 allows 0.025 s.
  EXPECT_NEAR(h->runtime().time().time - start, PingPongNudge::kCutOff, 1.5 / 60) << "switched itself off after 1 s";
  EXPECT_LT(glm::distance(car("y").transform().position(), home), PingPongNudge::kHomeDistance);
  EXPECT_FALSE(controller("y").enabled()) << "a hit does not start the car that was hit";
  EXPECT_EQ(errorLines(), 0u);
}

// The hit shows on both cars: a spark and flash pinned where they met, a squash and light-up of
// the car that was hit; both settle back to rest.
TEST_P(HitNudge, HitShowsASparkWhereTheyMetAndTheHitCarWobbles) {
  loadFixture(GetParam().level);
  CarImpact& driver = car("x").require<CarImpact>();
  CarImpact& hit = car("y").require<CarImpact>();
  engine::Object& spark = *driver.spark;
  engine::Object& body = car("y").child(0);
  // Scale and colour are read before the tap, as the rest state that the end of the test compares
  // against.
  const engine::Vec3 restScale = body.transform().localScale();
  const engine::Color restColor = body.require<engine::Shape>().color;
  EXPECT_FALSE(spark.activeSelf()) << "idle until a hit";

  tapCar("x");
  CarController& x = controller("x");
  ASSERT_TRUE(h->runUntil([&] { return x.isMovingBackward; }, 5));
  EXPECT_TRUE(spark.activeSelf());
  EXPECT_TRUE(driver.sparkPlaying());
  EXPECT_TRUE(hit.wobbling());
  EXPECT_FALSE(hit.sparkPlaying()) << "the spark is the driver's";
  const engine::Vec3 at = spark.transform().position();
  const engine::Vec3 y = car("y").transform().position();
  // Measured on the ground plane, x and z, so the height of the spark does not count.
  EXPECT_LT(glm::distance(engine::Vec2(at.x, at.z), engine::Vec2(y.x, y.z)), 1.6f) << "at the contact, on the car hit";

  bool squashed = false, lit = false;
  float sparkDrift = 0, driverTravel = 0;
  const engine::Vec3 driverAtHit = car("x").transform().position();
  h->runUntil(
      [&] {
        // Both flags latch: the wobble swings and fades, so it is enough that one frame shows a
        // clear change of scale or colour.
        squashed = squashed || std::abs(body.transform().localScale().y - restScale.y) > 0.02f;
        // A body whose red is already above 0.95 at rest has no room to rise by 0.05, so it passes
        // as lit without a visible change.
        lit = lit || body.require<engine::Shape>().color.r > restColor.r + 0.05f || restColor.r > 0.95f;
        // Drift and travel are gathered while the spark plays; what happens to it once idle is of
        // no interest.
        if (driver.sparkPlaying()) {
          sparkDrift = std::max(sparkDrift, glm::distance(spark.transform().position(), at));
          driverTravel = std::max(driverTravel, glm::distance(car("x").transform().position(), driverAtHit));
        }
        return !driver.sparkPlaying() && !hit.wobbling();
      },
      2);
  EXPECT_TRUE(squashed);
  EXPECT_TRUE(lit);
  // Gives the next check its meaning: the driver has backed off more than 1 unit, so a spark that
  // moved along with it would have drifted well past 0.3.
  EXPECT_GT(driverTravel, 1.0f);
  EXPECT_LT(sparkDrift, 0.3f) << "stays where they met while the driver backs away";
  EXPECT_FALSE(spark.activeSelf());
  // Compared exactly, not within a tolerance: the rest values must be put back as they were, or
  // small errors would add up over repeated hits.
  EXPECT_EQ(body.transform().localScale(), restScale);
  EXPECT_EQ(body.require<engine::Shape>().color, restColor);
  EXPECT_FALSE(driver.enabled() || hit.enabled()) << "at rest again they take no frame calls";
  EXPECT_EQ(errorLines(), 0u);
}

// The rows differ in y's heading. With its back to x it answers with PingPongMovement; facing x,
// its front trigger is entered and PingPongFront runs.
INSTANTIATE_TEST_SUITE_P(Kinds, HitNudge,
                         ::testing::Values(HitCase{"IntoTheBack", kRearHit, false}, HitCase{"IntoTheFront", kHeadOn, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The nudge on its own, with the class's own values (5 units at 2 units per second): the 1-second
// cut-off ends the outward slide 2 units out, where the object stays; a second enable while it
// runs starts nothing new; an enable at or beyond moveDistance turns back in its first frame.
TEST(Nudge, TheCutOffStopsTheDefaultSlideOutThereAndAnEnableBeyondTheDistanceTurnsAtOnce) {
  engine::Harness h;
  registerPingPongNudges(engine::TypeRegistry::instance());
  engine::Object& o = h.runtime().newScene().create("Parked");
  PingPongMovement& nudge = o.add<PingPongMovement>();
  nudge.setEnabled(false);
  h.stepFrames(1);
  const engine::Vec3 home = o.transform().position();
  auto out = [&] { return glm::distance(o.transform().position(), home); };
  const float step = nudge.moveSpeed * static_cast<float>(engine::Runtime::kFixedDelta);

  nudge.setEnabled(true);
  h.advance(0.5);
  nudge.setEnabled(true);  // already enabled: no new slide, no new cut-off
  ASSERT_TRUE(h.runUntil([&] { return !nudge.enabled(); }, 1));
  EXPECT_NEAR(h.runtime().time().time, 1.0 + engine::Runtime::kFixedDelta, 2.5 * engine::Runtime::kFixedDelta);
  EXPECT_NEAR(out(), 2.0f, 2 * step);
  const float stopped = out();
  h.advance(1);
  EXPECT_EQ(out(), stopped) << "stays where the cut-off left it";

  nudge.moveDistance = 1;  // now beyond it
  nudge.setEnabled(true);
  h.stepFrames(1);
  EXPECT_TRUE(nudge.hasMovedForward);
  EXPECT_FALSE(nudge.hasMovedBackword) << "the return slide began in the first frame";
  EXPECT_NEAR(out(), stopped, 1e-4f) << "one step out and one back";
  h.stepFrames(1);
  EXPECT_NEAR(out(), stopped - step, 1e-4f);
}

}  // namespace
}  // namespace gameplaytest
