// The physics types as scene files name them.
#include <gmock/gmock.h>

#include "engine/scene_loader.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Builds an object tree from JSON and reads each component back, so both the type names and the
// property names have to match what is registered.
TEST_F(PhysicsTest, SceneFilesCreateCollidersBodiesAndCameras) {
  auto description = nlohmann::json::parse(R"({
    "name": "Car", "position": [0, 0, 5],
    "components": [ { "type": "Body" },
                    { "type": "BoxCollider", "size": [2, 1, 3], "center": [0, 0, -1], "isTrigger": true } ],
    "children": [ { "name": "Ball", "components": [ { "type": "SphereCollider", "radius": 2 } ] },
                  { "name": "Eye", "components": [ { "type": "Camera", "fieldOfView": 40, "nearClip": 1,
                                                     "farClip": 50, "background": "#ff0000" } ] } ]
  })");
  engine::SceneLoader loader(h_.runtime());
  Object& car = loader.instantiateJson(description, "car", *scene_);

  auto* box = car.get<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, Vec3(2, 1, 3));
  EXPECT_EQ(box->center, Vec3(0, 0, -1));
  EXPECT_TRUE(box->isTrigger);
  EXPECT_NE(car.get<engine::Body>(), nullptr);
  // A collider beside a Body belongs to that same object.
  EXPECT_EQ(box->bodyObject(), &car);
  auto* ball = car.find("Ball")->get<engine::SphereCollider>();
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->radius, 2.0f);
  // Ball has no Body of its own, so the one on its parent counts.
  EXPECT_EQ(ball->bodyObject(), &car);
  auto* cam = car.find("Eye")->get<engine::Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->fieldOfView, 40.0f);
  EXPECT_EQ(cam->nearClip, 1.0f);
  EXPECT_EQ(cam->farClip, 50.0f);
  // The colour text gives no alpha, which then reads as 1.
  EXPECT_EQ(cam->background, engine::Color(1, 0, 0, 1));
  // Box and sphere are counted, the Body and the Camera are not. No frame has been stepped yet, so
  // colliders count from creation.
  EXPECT_EQ(world().colliderCount(), 2u);
}

}  // namespace
}  // namespace physics_test
