// The camera's matrices and screen rays, and taps turned into ray casts through the main camera.
#include <cmath>

#include <gmock/gmock.h>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec4;

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(glm::length(actual - expected), 0.0f, tolerance) << actual.x << ", " << actual.y << ", " << actual.z;
}

/// Casts the ray under each pointer press through the main camera and logs what it hits.
class TapProbe : public engine::Behaviour {
 public:
  void onUpdate() override {
    if (!input().pointerDown()) return;
    engine::RayHit hit;
    bool found = runtime().system<engine::PhysicsWorld>().raycastFromScreen(input().downPosition(), hit);
    log(found ? hit.object->name() : "-");
  }
};

// A camera 10 above the ground looking straight down, screen up along +Z. With a 60 degree
// vertical view on a 540 x 960 screen the ground seen spans z = +-10 tan 30 and x = that x 9/16.
class CameraTest : public PhysicsTest {
 protected:
  CameraTest() {
    Object& cam = object("Camera", Vec3(0, 10, 0));
    cam.transform().setLocalRotation(engine::fromEulerDegrees(Vec3(90, 0, 0)));
    cam.setTag("MainCamera");
    camera_ = &cam.add<Camera>();
    box("Centre", Vec3(0), Vec3(1, 0.2f, 1), nullptr, false);
    box("TopRight", corner_, Vec3(1, 0.2f, 1), nullptr, false);
    box("BottomLeft", -corner_, Vec3(1, 0.2f, 1), nullptr, false);
    object("Probe", Vec3(0)).add<TapProbe>();
    h_.stepFrames(1);
  }

  const float halfHeight_ = 10.0f * std::tan(glm::radians(30.0f));
  const Vec3 corner_{halfHeight_ * 540.0f / 960.0f, 0, halfHeight_};
  const Vec2 screen_{540, 960};
  Camera* camera_ = nullptr;
};

TEST_F(CameraTest, ViewMapsForwardToMinusZAndKeepsRightAndUp) {
  Vec3 eye(0, 10, 0);
  engine::Mat4 view = camera_->viewMatrix();
  expectNear(Vec3(view * Vec4(eye, 1)), Vec3(0));
  expectNear(Vec3(view * Vec4(eye + camera_->transform().forward(), 1)), Vec3(0, 0, -1));
  expectNear(Vec3(view * Vec4(eye + camera_->transform().right(), 1)), Vec3(1, 0, 0));
  expectNear(Vec3(view * Vec4(eye + camera_->transform().up(), 1)), Vec3(0, 1, 0));
}

TEST_F(CameraTest, ScreenRaysAndScreenPointsInvertEachOther) {
  engine::Ray centre = camera_->screenPointToRay(screen_ * 0.5f, screen_);
  expectNear(centre.origin, Vec3(0, 10 - camera_->nearClip, 0));
  expectNear(centre.direction, Vec3(0, -1, 0));

  engine::Ray corner = camera_->screenPointToRay(screen_, screen_);
  Vec3 atGround = corner.origin + corner.direction * ((corner.origin.y) / -corner.direction.y);
  expectNear(atGround, corner_, 1e-3f);

  Vec3 onScreen = camera_->worldToScreenPoint(-corner_, screen_);
  EXPECT_NEAR(onScreen.x, 0.0f, 0.05f);
  EXPECT_NEAR(onScreen.y, 0.0f, 0.05f);
  EXPECT_NEAR(onScreen.z, 10.0f, 1e-3f);
  Vec3 mid = camera_->worldToScreenPoint(Vec3(1, 0, 2), screen_);
  engine::Ray back = camera_->screenPointToRay(Vec2(mid), screen_);
  expectNear(back.origin + back.direction * ((back.origin.y) / -back.direction.y), Vec3(1, 0, 2), 1e-3f);
}

TEST_F(CameraTest, TapsHitWhatIsUnderThePointer) {
  h_.tap(screen_ * 0.5f);
  h_.tap(screen_);
  h_.tap(Vec2(0, 0));
  h_.tap(Vec2(400, 700));  // open ground
  EXPECT_THAT(lines(), ::testing::ElementsAre("Centre", "TopRight", "BottomLeft", "-"));
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabledOne) {
  Object& side = object("Side", Vec3(0));
  Camera& sideCam = side.add<Camera>();
  EXPECT_EQ(Camera::main(h_.runtime()), camera_);
  camera_->setEnabled(false);
  EXPECT_EQ(Camera::main(h_.runtime()), &sideCam);
  side.setActive(false);
  EXPECT_EQ(Camera::main(h_.runtime()), nullptr);
  engine::RayHit hit;
  EXPECT_FALSE(world().raycastFromScreen(screen_ * 0.5f, hit));
}

}  // namespace
}  // namespace physics_test
