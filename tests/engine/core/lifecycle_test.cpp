// Lifecycle order of behaviours across activation, disabling, destroying and scene loads.
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "recorder.h"

using engine::Harness;
using engine::Object;
using enginetest::callLog;
using enginetest::Recorder;
using Calls = std::vector<std::string>;

namespace {

// Gives each test a runtime with one empty scene and an empty call log.
struct Lifecycle : ::testing::Test {
  Harness h;
  engine::Scene* scene = nullptr;
  void SetUp() override {
    enginetest::registerTestTypes();
    scene = &h.runtime().newScene();
    // The log is a static shared by all tests in the process, so calls left by an earlier test
    // would otherwise show up here.
    callLog().clear();
  }
  // Sets label and enabled before attaching, because attaching to an active object runs onCreate,
  // and onActivate if enabled, at once. Set later, the first entries would read "r.create" and a
  // disabled recorder would already have been activated.
  Recorder& addRecorder(Object& o, const std::string& label, bool enabled = true) {
    auto b = std::make_unique<Recorder>();
    b->label = label;
    b->setEnabled(enabled);
    return static_cast<Recorder&>(o.attachBehaviour(std::move(b)));
  }
  // Returns the calls since the last take and empties the log, so each expectation covers just the
  // step before it.
  Calls take() {
    Calls c = callLog().calls;
    callLog().clear();
    return c;
  }
};

TEST_F(Lifecycle, OrderThroughOneLife) {
  Object& o = scene->create("A");
  addRecorder(o, "a");
  EXPECT_EQ(take(), (Calls{"a.create", "a.activate"}));
  // onStart comes in the first frame, ahead of the first update, and not when the behaviour is
  // attached.
  h.stepFrames(1);
  EXPECT_EQ(take(), (Calls{"a.start", "a.update", "a.late"}));
  h.stepFrames(1);
  EXPECT_EQ(take(), (Calls{"a.update", "a.late"}));
  o.setActive(false);
  EXPECT_EQ(take(), (Calls{"a.deactivate"}));
  h.stepFrames(1);
  EXPECT_EQ(take(), Calls{});
  o.setActive(true);
  h.stepFrames(1);
  EXPECT_EQ(take(), (Calls{"a.activate", "a.update", "a.late"})) << "created and started only once";
  h.runtime().destroy(o);
  EXPECT_EQ(take(), Calls{}) << "destroy waits for the end of the frame";
  // A destroyed object still gets its whole last frame; deactivate and destroy follow the late
  // update.
  h.stepFrames(1);
  EXPECT_EQ(take(), (Calls{"a.update", "a.late", "a.deactivate", "a.destroy"}));
}

TEST_F(Lifecycle, DisabledBehaviourIsCreatedButNotActivated) {
  Object& o = scene->create("A");
  Recorder& r = addRecorder(o, "a", false);
  // Two frames pass without start or update: a disabled behaviour gets its start only in the first
  // frame after it is enabled.
  h.stepFrames(2);
  EXPECT_EQ(take(), (Calls{"a.create"}));
  r.setEnabled(true);
  EXPECT_EQ(take(), (Calls{"a.activate"})) << "enabling activates at once";
  h.stepFrames(1);
  EXPECT_EQ(take(), (Calls{"a.start", "a.update", "a.late"}));
  r.setEnabled(false);
  EXPECT_EQ(take(), (Calls{"a.deactivate"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedWhenFirstActivated) {
  Object& parent = scene->create("P");
  Object& child = scene->create("C", &parent);
  addRecorder(parent, "p");
  addRecorder(child, "c");
  take();
  parent.setActive(false);
  EXPECT_EQ(take(), (Calls{"p.deactivate", "c.deactivate"})) << "parents before children";
  // The child is already inactive through its parent, so this makes no call. It only sets the
  // child's own flag, which keeps it off when the parent comes back.
  child.setActive(false);
  parent.setActive(true);
  EXPECT_EQ(take(), (Calls{"p.activate"})) << "an inactive child stays off";

  Object& late = scene->create("Late");
  // Switched off before the recorder is attached, so even onCreate is held back until the first
  // activation.
  late.setActive(false);
  addRecorder(late, "l");
  EXPECT_EQ(take(), Calls{});
  late.setActive(true);
  EXPECT_EQ(take(), (Calls{"l.create", "l.activate"}));
}

TEST_F(Lifecycle, BehaviourActivatedDuringUpdateStartsNextFrame) {
  Object& o = scene->create("A");
  o.setActive(false);
  addRecorder(o, "a");
  struct Switcher : engine::Behaviour {
    Object* target = nullptr;
    void onUpdate() override {
      if (target) target->setActive(true);
      // Cleared after use, so the switch happens in one frame only.
      target = nullptr;
    }
  };
  scene->create("S").add<Switcher>().target = &o;
  // The object comes alive in the middle of this frame's updates. It is created and activated on
  // the spot, but gets no start, update or late update until the next frame.
  h.stepFrames(1);
  EXPECT_EQ(take(), (Calls{"a.create", "a.activate"}));
  h.stepFrames(1);
  EXPECT_EQ(take(), (Calls{"a.start", "a.update", "a.late"}));
}

TEST_F(Lifecycle, RefToDestroyedOrUnloadedTestsFalse) {
  Object& o = scene->create("A");
  Recorder& r = addRecorder(o, "a");
  engine::Ref<Recorder> ref(&r);
  engine::Ref<Object> oref(&o);
  EXPECT_TRUE(ref);
  h.runtime().destroy(o);
  h.stepFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(oref);
  // Using a dead Ref throws a SetupError, which a test can catch, instead of reaching freed
  // memory.
  EXPECT_THROW(ref->Ping(), engine::SetupError);

  Object& b = scene->create("B");
  engine::Ref<Recorder> other(&addRecorder(b, "b"));
  h.runtime().newScene("next");
  EXPECT_FALSE(other) << "unloading a scene kills its handles";
  // A new object may reuse the slot; the old handle must stay dead.
  Object& c = h.runtime().currentScene()->create("C");
  addRecorder(c, "c");
  EXPECT_FALSE(other);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, SceneUnloadDeactivatesEverything) {
  Object& o = scene->create("A");
  addRecorder(o, "a");
  // The disabled child was created but never activated, so on unload it gets destroy without
  // deactivate.
  addRecorder(scene->create("B", &o), "b", false);
  take();
  h.runtime().newScene("next");
  EXPECT_EQ(take(), (Calls{"a.deactivate", "a.destroy", "b.destroy"}));
}

TEST_F(Lifecycle, SetupErrorIsReportedAndSkipsTheRestOfTheOperation) {
  struct Broken : engine::Behaviour {
    engine::Ref<Object> target;
    int reached = 0;
    void onUpdate() override {
      // The arrow on an unset Ref throws, so the line below is not reached and the rest of this
      // update is skipped.
      target->setActive(false);  // unset reference
      ++reached;
    }
  };
  Object& o = scene->create("Wired");
  Broken& b = o.add<Broken>();
  addRecorder(scene->create("After"), "after");
  take();
  // The behaviour is not switched off after an error: it fails again in the second frame, which
  // gives two console lines.
  h.stepFrames(2);
  EXPECT_EQ(b.reached, 0);
  auto lines = h.console().lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  // The report must name the object, the operation that failed and the cause, so that the faulty
  // wiring can be found from the console alone.
  EXPECT_NE(lines[0].text.find("'Wired'"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("update"), std::string::npos);
  EXPECT_NE(lines[0].text.find("not set"), std::string::npos);
  EXPECT_EQ(take(), (Calls{"after.start", "after.update", "after.late", "after.update", "after.late"}))
      << "the frame goes on for everyone else";
}

TEST_F(Lifecycle, ChildIndexOutOfRangeIsASetupError) {
  Object& o = scene->create("Car");
  scene->create("Body", &o);
  EXPECT_NO_THROW(o.child(0));
  // Car has one child, so 0 is the only valid index and 1 is the first one past the end.
  EXPECT_THROW(o.child(1), engine::SetupError);
  EXPECT_THROW(o.require<Recorder>(), engine::SetupError);
}

TEST_F(Lifecycle, FindObjectOfTypeSeesActiveObjectsAndSurvivors) {
  Object& a = scene->create("A");
  Recorder& ra = addRecorder(a, "a", false);
  EXPECT_EQ(h.runtime().findObjectOfType<Recorder>(), &ra) << "disabled behaviours on active objects count";
  // With its object inactive the same behaviour is no longer found, unlike the disabled one above.
  a.setActive(false);
  EXPECT_EQ(h.runtime().findObjectOfType<Recorder>(), nullptr);
  Object& keep = scene->create("Keep");
  Recorder& rk = addRecorder(keep, "k");
  h.runtime().keepAcrossLoads(keep);
  // The unload takes "A" away, while "Keep" and its recorder stay at the same address.
  h.runtime().newScene("next");
  EXPECT_EQ(h.runtime().findObjectOfType<Recorder>(), &rk);
}

}  // namespace
