// Timed routines and delayed calls, in simulated time.
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "recorder.h"

using engine::Harness;
using engine::Object;
using engine::Routine;

namespace {

struct Timeline : engine::Behaviour {
  std::vector<std::string> events;
  double at() const { return runtime().time().time; }
  // Adds the frame number to the event, as in "first@60", so tests can pin the exact frame in
  // which a routine resumed.
  void mark(const std::string& what) { events.push_back(what + "@" + std::to_string(runtime().time().frame)); }

  Routine waits(double a, double b) {
    mark("begin");
    co_await engine::wait(a);
    mark("first");
    co_await engine::wait(b);
    mark("second");
  }
  Routine frames() {
    co_await engine::nextFrame();
    mark("frame");
    co_await engine::nextFrame();
    mark("frame");
  }
  bool flag = false;
  Routine waitsForFlag() {
    // A local of the coroutine lives in its frame across suspension, so the condition stays valid
    // for as long as the wait lasts.
    auto ready = [this] { return flag; };
    co_await engine::until(ready);
    mark("flag");
  }
  Routine switchesOwnObjectOff() {
    co_await engine::wait(0.5);
    object().setActive(false);
    mark("after-off");  // still runs: the frame is only destroyed once it suspends
    co_await engine::wait(1);
    mark("never");
  }
  Routine throwsSetupError() {
    co_await engine::nextFrame();
    throw engine::SetupError("index 7 out of range");
  }
  void Fire() { mark("fire"); }
};

struct Routines : ::testing::Test {
  Harness h;
  Timeline* t = nullptr;
  void SetUp() override {
    // invoke looks methods up by their registered name, so "Fire" must be registered before a test
    // calls it.
    engine::TypeRegistry::instance().add<Timeline>("Timeline").method("Fire", &Timeline::Fire);
    t = &h.runtime().newScene().create("T").add<Timeline>();
  }
};

TEST_F(Routines, StartRunsToTheFirstWaitAndWaitsInScaledTime) {
  t->startRoutine(t->waits(1.0, 0.5));
  EXPECT_EQ(t->events, (std::vector<std::string>{"begin@0"})) << "runs at once";
  // The harness steps 60 frames a second, so a wait of 1.0 s ends in frame 60 and 59 frames are
  // one too few.
  h.stepFrames(59);
  EXPECT_EQ(t->events.size(), 1u);
  h.stepFrames(1);  // frame 60: one second of scaled time has passed
  EXPECT_EQ(t->events.back(), "first@60");
  // At half speed a frame adds 1/120 s of scaled time, so 0.5 s takes 60 frames: from frame 60 to
  // frame 120.
  h.runtime().setTimeScale(0.5f);
  h.stepFrames(59);
  EXPECT_EQ(t->events.size(), 2u) << "half speed: 0.5 s takes 60 frames";
  h.stepFrames(1);
  EXPECT_EQ(t->events.back(), "second@120");
  EXPECT_EQ(h.runtime().routineCount(), 0u);
}

TEST_F(Routines, TimeScaleZeroFreezesWaitsAndDelayedCalls) {
  t->startRoutine(t->waits(0.2, 0.2));
  t->invoke("Fire", 0.1);
  h.runtime().setTimeScale(0);
  h.advance(5);
  EXPECT_EQ(t->events, (std::vector<std::string>{"begin@0"}));
  h.runtime().setTimeScale(1);
  // At normal speed 0.2 s is enough for the call due at 0.1 s and the first wait, in that order.
  // The second wait would end at 0.4 s, so three events are expected.
  h.advance(0.2);
  EXPECT_EQ(t->events.size(), 3u);
  EXPECT_EQ(t->events[1].substr(0, 4), "fire");
}

TEST_F(Routines, NextFrameAndUntil) {
  t->startRoutine(t->frames());
  t->startRoutine(t->waitsForFlag());
  h.stepFrames(2);
  EXPECT_EQ(t->events, (std::vector<std::string>{"frame@1", "frame@2"}));
  // Set between frames, after frame 2, so the condition is first seen as true in frame 3.
  t->flag = true;
  h.stepFrames(1);
  EXPECT_EQ(t->events.back(), "flag@3");
}

TEST_F(Routines, EndWhenTheObjectIsSwitchedOffButNotWhenDisabled) {
  t->startRoutine(t->waits(1, 1));
  t->setEnabled(false);
  h.advance(1);
  EXPECT_EQ(t->events.size(), 2u) << "a disabled behaviour's routines go on";
  // Unlike disabling, this ends the routine at once, without waiting for a frame. Switching the
  // object on again does not bring it back, though two seconds would be enough for the remaining
  // wait.
  t->object().setActive(false);
  EXPECT_EQ(h.runtime().routineCount(), 0u);
  t->object().setActive(true);
  h.advance(2);
  EXPECT_EQ(t->events.size(), 2u);
}

TEST_F(Routines, RoutineThatSwitchesItsOwnObjectOffIsSafe) {
  t->startRoutine(t->switchesOwnObjectOff());
  // The routine resumes at 0.5 s, which is frame 30. Three seconds go well past its second wait,
  // so "never" would show up if the routine had lived on.
  h.advance(3);
  EXPECT_EQ(t->events, (std::vector<std::string>{"after-off@30"}));
  EXPECT_EQ(h.runtime().routineCount(), 0u);
}

TEST_F(Routines, ErrorInARoutineIsReportedAndEndsOnlyThatRoutine) {
  t->startRoutine(t->throwsSetupError());
  t->startRoutine(t->waits(0.1, 0.1));
  h.advance(1);
  // The other routine still gives all its events: begin, first and second.
  EXPECT_EQ(t->events.size(), 3u);
  auto lines = h.console().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("routine step: index 7 out of range"), std::string::npos) << lines[0].text;
}

TEST_F(Routines, DelayedCallsRunOnceAndAreDroppedWithTheScene) {
  t->invoke("Fire", 0.5);
  h.advance(0.5);
  EXPECT_EQ(t->events, (std::vector<std::string>{"fire@30"}));
  h.advance(1);
  EXPECT_EQ(t->events.size(), 1u);
  t->invoke("Fire", 0.5);
  EXPECT_TRUE(t->isInvoking("Fire"));
  // The call is still pending here and goes with its scene. So does t, which is why the last check
  // adds a new Timeline.
  h.runtime().newScene("next");
  EXPECT_EQ(h.runtime().delayedCallCount(), 0u);
  // A wrong method name throws when invoke is called, not when the delay runs out.
  EXPECT_THROW(h.runtime().currentScene()->create("X").add<Timeline>().invoke("Missing", 1), engine::SetupError);
}

}  // namespace
