// The harness: work from other threads, taps, and device overrides reach the game as it expects.
#include <gtest/gtest.h>

#include <thread>

#include "engine/device.h"
#include "engine/harness.h"
#include "engine/main_thread_queue.h"

namespace {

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
  w.seen.clear();
  std::thread worker([&] { h.runtime().mainThread().post([&] { w.seen.push_back("posted"); }); });
  worker.join();
  EXPECT_TRUE(w.seen.empty()) << "nothing runs between frames";
  h.stepFrames(1);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"posted", "update"}));
}

TEST(Harness, TapIsOnePointerDownInOneFrame) {
  engine::Harness h;
  auto& w = h.runtime().newScene().create("W").add<Watcher>();
  h.stepFrames(1);
  w.seen.clear();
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
  h.device().overrideReachability(engine::Reachability::Carrier);
  EXPECT_TRUE(h.runtime().device().online());
}

}  // namespace
