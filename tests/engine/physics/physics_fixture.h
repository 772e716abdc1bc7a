#pragma once
// Shared set-up of the physics tests: a live scene in a headless harness, helpers that build
// boxes, and a behaviour that writes one console line per contact call.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/contact.h"
#include "engine/harness.h"
#include "engine/physics/physics.h"
#include "engine/registry.h"

namespace physics_test {

using engine::Object;
using engine::Vec3;

/// "<own object> <call> <other object> own=<own collider's object> body=<other body or ->".
class Recorder : public engine::Behaviour {
 public:
  void onContactBegin(const engine::Contact& c) override { record("begin", c); }
  void onContactEnd(const engine::Contact& c) override { record("end", c); }
  void onTriggerEnter(const engine::Contact& c) override { record("trigger", c); }

 private:
  void record(const char* call, const engine::Contact& c) {
    log(object().name() + " " + call + " " + c.otherObject->name() + " own=" + c.ownCollider->object().name() +
        " body=" + (c.otherBody ? c.otherBody->name() : std::string("-")));
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    engine::registerPhysicsTypes(engine::TypeRegistry::instance());
    scene_ = &h_.runtime().newScene("physics");
  }

  Object& object(const std::string& name, Vec3 position, Object* parent = nullptr) {
    Object& o = scene_->create(name, parent);
    o.transform().setLocalPosition(position);
    return o;
  }
  /// An object with a box collider (and a recorder when `record`).
  Object& box(const std::string& name, Vec3 position, Vec3 size = Vec3(1), Object* parent = nullptr, bool record = true) {
    Object& o = object(name, position, parent);
    o.add<engine::BoxCollider>().size = size;
    if (record) o.add<Recorder>();
    return o;
  }
  Object& bodyBox(const std::string& name, Vec3 position, Vec3 size = Vec3(1)) {
    Object& o = box(name, position, size);
    o.add<engine::Body>();
    return o;
  }

  engine::PhysicsWorld& world() { return h_.runtime().system<engine::PhysicsWorld>(); }

  /// Console lines written since the last call.
  std::vector<std::string> lines() {
    auto t = h_.console().texts();
    h_.console().clear();
    return t;
  }

  engine::Harness h_;
  engine::Scene* scene_ = nullptr;
};

}  // namespace physics_test
