// The arrow on a car's roof shows where it goes: straight on, its first turn and the side of it,
// and a route that comes back the way it faced; the lanes it drives are drawn under the lot.
#include "engine/shape.h"
#include "lot_fixture.h"

namespace gameplaytest {
namespace {

// Four cars in a row facing north; exits on every side.
const char* kRoutes = R"({"moves": 9,
  "cars": [{"id": "ahead", "spot": [-4.5, -6], "path": [[-4.5, 20]]},
           {"id": "right", "spot": [-1.5, -6], "path": [[-1.5, -3], [20, -3]]},
           {"id": "left", "spot": [1.5, -6], "path": [[1.5, -3], [-20, -3]]},
           {"id": "back", "spot": [4.5, -6], "path": [[4.5, -3], [7, -3], [7, -20]]}],
  "exits": [{"id": "north", "at": [0, 10], "size": [20, 0.6]},
            {"id": "south", "at": [0, -10], "size": [20, 0.6], "heading": 180},
            {"id": "east", "at": [10, 0], "size": [20, 0.6], "heading": 90},
            {"id": "west", "at": [-10, 0], "size": [20, 0.6], "heading": 270}]})";

class RouteArrow : public Lot {
 protected:
  // The arrow head's place and pointing in the car's own frame (x right, y forward).
  void head(const std::string& id, engine::Vec2& at, engine::Vec2& points) {
    engine::Object& c = car(id);
    engine::Object* arrowHead = c.find("Arrow/Head");
    ASSERT_NE(arrowHead, nullptr) << id;
    const engine::Vec3 right = engine::rightOf(c.transform().rotation()), forward = engine::forwardOf(c.transform().rotation());
    const engine::Vec3 d = arrowHead->transform().position() - c.transform().position();
    const engine::Vec3 f = engine::forwardOf(arrowHead->transform().rotation());
    at = {glm::dot(d, right), glm::dot(d, forward)};
    points = {glm::dot(f, right), glm::dot(f, forward)};
  }
};

TEST_F(RouteArrow, HeadShowsTheTurnAndItsSide) {
  loadLevelText(kRoutes);
  struct Case {
    const char* id;
    engine::Vec2 points;  // the head's direction in the car's frame
    float side;           // the head's side of the car: -1 left, 0 middle, +1 right
  } cases[] = {{"ahead", {0, 1}, 0}, {"right", {1, 0}, 1}, {"left", {-1, 0}, -1}, {"back", {0, -1}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    engine::Vec2 at{0}, points{0};
    head(c.id, at, points);
    EXPECT_NEAR(points.x, c.points.x, 1e-3f);
    EXPECT_NEAR(points.y, c.points.y, 1e-3f);
    if (c.side == 0) {
      EXPECT_NEAR(at.x, 0, 1e-3f);
    } else {
      EXPECT_GT(at.x * c.side, 0.1f);
    }
    EXPECT_FALSE(car(c.id).require<CarController>().pointingArrow->require<engine::Shape>().enabled()) << "the plain arrow gives way";
  }

  // A route that comes back also shows which way the car sets off: a head on its first leg,
  // pointing ahead; other routes have none.
  for (const char* id : {"ahead", "right", "left"}) EXPECT_EQ(car(id).find("Arrow/Start"), nullptr) << id;
  engine::Object* start = car("back").find("Arrow/Start");
  ASSERT_NE(start, nullptr);
  const engine::Vec3 sets = engine::forwardOf(start->transform().rotation());
  EXPECT_GT(glm::dot(sets, engine::forwardOf(car("back").transform().rotation())), 0.99f) << "it points the way the car first moves";

  // The roads driven after leaving the bay, shared stretches merged: the three runs along z = -3
  // overlap into one lane, and "back" adds its run south along x = 7.
  engine::Object* lanes = h->runtime().find(levelPath_ + "/Lot/Lanes");
  ASSERT_NE(lanes, nullptr);
  EXPECT_EQ(lanes->childCount(), 2u);
  EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
}  // namespace gameplaytest
