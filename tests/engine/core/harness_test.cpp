// The harness: work from other threads, taps, and device overrides reach the game as it expects.
#include <gtest/gtest.h>

#include <thread>

#include "engine/device.h"
#include "engine/harness.h"
#include "engine/main_thread_queue.h"

namespace {

// Logs "down" ahead of "update" when a press begins in that frame, so the order in seen tells
// which frame received the press and what ran before the update.
struct Watcher : engine::Behaviour {
  std::vector<std::string> seen;
  void onUpdate() override {
    if (input().pointerDown()) seen.push_back("down");
    seen.push_back("update");
  }
};

TEST(Harness, WorkFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
  engine::Harness h;
  auto& w = h.runtime().newScene().create("W").add<Watcher>();
  h.stepFrames(1);
  // Drops the "update" of the first frame, so later checks see only what follows the post.
  w.seen.clear();
  std::thread worker([&] { h.runtime().mainThread().post([&] { w.seen.push_back("posted"); }); });
  // Joining first means the post has completed before seen is read. An empty list then shows that
  // the task is queued, not that the worker was slow.
  worker.join();
  EXPECT_TRUE(w.seen.empty()) << "nothing runs between frames";
  h.stepFrames(1);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"posted", "update"}));
}

// Work posted for a behaviour from a worker thread, which got the Ref from the main thread earlier
// and posts after the game has moved on (or not).
TEST(Harness, WorkForABehaviourRunsOnlyWhileItLives) {
  struct Case {
    const char* name;
    std::function<void(engine::Harness&, engine::Object&)> before;  // before the worker posts
    bool runs;
  };
  // Only the end of the behaviour's life drops a task: a switched-off object still gets its work.
  const std::vector<Case> cases = {
      {"alive", [](engine::Harness&, engine::Object&) {}, true},
      {"switched off", [](engine::Harness&, engine::Object& o) { o.setActive(false); }, true},
      {"destroyed", [](engine::Harness& h, engine::Object& o) { h.runtime().destroy(o); h.stepFrames(1); }, false},
      {"scene unloaded", [](engine::Harness& h, engine::Object&) { h.runtime().newScene("next"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Harness h;
    auto& obj = h.runtime().newScene().create("W");
    // The Ref is made on the main thread. The worker only passes it to post and never looks
    // through it.
    engine::Ref<engine::Behaviour> target = &obj.add<Watcher>();
    h.stepFrames(1);
    // Runs after one full frame, so the behaviour is already started. The "destroyed" case steps
    // one more frame because destroy takes effect at the end of a frame.
    c.before(h, obj);
    int ran = 0;
    std::thread worker([&] { h.runtime().post(target, [&] { ++ran; }); });
    worker.join();
    h.stepFrames(1);
    EXPECT_EQ(ran, c.runs ? 1 : 0);
    EXPECT_TRUE(h.console().texts().empty()) << "a dropped task leaves no line";
  }
}

TEST(Harness, PostedWorkThatThrowsIsReportedAndTheFrameGoesOn) {
  engine::Harness h;
  auto& w = h.runtime().newScene().create("W").add<Watcher>();
  h.stepFrames(1);
  w.seen.clear();
  // The first task has an owner, so its report begins with w.describe(); the ownerless one is
  // reported under "engine". Throwing an int covers values that carry no message. The third task
  // shows that the queue goes on after two failures.
  h.post(&w, [] { throw engine::SetupError("reference is not set"); });
  h.post([] { throw 7; });
  h.post([&] { w.seen.push_back("posted"); });
  h.stepFrames(1);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"posted", "update"}));
  EXPECT_EQ(h.console().texts(), (std::vector<std::string>{w.describe() + ": main-thread task: reference is not set",
                                                           "engine: main-thread task: unknown exception"}));
}

TEST(HandleTableDeathTest, UseOffTheMainThreadNamesTheQueue) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds";
#else
  engine::Harness h;
  engine::Ref<engine::Object> ref = &h.runtime().newScene().create("W");
  // The death test expects the process to die inside ref.get() on the second thread, with a
  // message that mentions the main-thread queue.
  EXPECT_DEATH(std::thread([&] { (void)ref.get(); }).join(), "main-thread queue");
#endif
}

TEST(Harness, TapIsOnePointerDownInOneFrame) {
  engine::Harness h;
  auto& w = h.runtime().newScene().create("W").add<Watcher>();
  h.stepFrames(1);
  w.seen.clear();
  // tap steps a frame itself: one stepFrames(1) follows, yet two updates are expected. The press
  // belongs to the first of them only.
  h.tap({100, 200});
  h.stepFrames(1);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"down", "update", "update"}));
  EXPECT_EQ(h.runtime().input().pointerPosition(), engine::Vec2(100, 200));
  EXPECT_FALSE(h.runtime().input().pointerHeld());
}

TEST(Harness, DeviceOverridesWin) {
  engine::Harness h;
  h.device().overrideMemoryMB(1024);
  h.device().overrideReachability(engine::Reachability::None);
  EXPECT_EQ(h.runtime().device().memoryMB(), 1024);
  EXPECT_FALSE(h.runtime().device().online());
  // A later override replaces the earlier one, and online() follows it at once, without a frame in
  // between.
  h.device().overrideReachability(engine::Reachability::Carrier);
  EXPECT_TRUE(h.runtime().device().online());
}

}  // namespace
