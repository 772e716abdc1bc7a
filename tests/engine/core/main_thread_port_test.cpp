// The port every SDK callback enters through: called on another thread, the work runs on the main
// thread at the start of the next frame, inside the error boundary, only while its behaviour
// lives; after the behaviour (or the whole runtime) is gone a late callback touches nothing.
#include <gtest/gtest.h>

#include <thread>

#include "engine/harness.h"
#include "engine/main_thread_port.h"

namespace {

struct Listener : engine::Behaviour {
  std::vector<std::string> heard;
  std::thread::id heardOn;
};

void callFromAnotherThread(const std::function<void(std::string)>& fn, std::string value) {
  std::thread worker([&] { fn(value); });
  worker.join();
}

TEST(MainThreadPort, ACallbackRunsOnTheMainThreadAtTheNextFrameWithItsArguments) {
  engine::Harness h;
  Listener& l = h.runtime().newScene().create("Ear").add<Listener>();
  auto fn = l.port()->callback<std::string>("heard", [&l](const std::string& s) {
    l.heard.push_back(s);
    l.heardOn = std::this_thread::get_id();
  });
  callFromAnotherThread(fn, "ping");
  EXPECT_TRUE(l.heard.empty()) << "nothing runs inside the call";
  h.stepFrames(1);
  EXPECT_EQ(l.heard, std::vector<std::string>{"ping"});
  EXPECT_EQ(l.heardOn, std::this_thread::get_id());
}

TEST(MainThreadPort, AThrowingCallbackIsOneErrorLineNamingItsOperation) {
  engine::Harness h;
  h.console().setStdout(false);
  Listener& l = h.runtime().newScene().create("Ear").add<Listener>();
  auto fn = l.port()->callback<std::string>("form loaded", [](const std::string& s) { throw std::runtime_error("bad " + s); });
  callFromAnotherThread(fn, "form");
  h.stepFrames(1);
  EXPECT_EQ(h.console().texts(), std::vector<std::string>{l.describe() + ": form loaded: bad form"});
}

TEST(MainThreadPort, ACallbackForAGoneBehaviourOrRuntimeTouchesNothing) {
  std::function<void(std::string)> late;
  {
    engine::Harness h;
    h.console().setStdout(false);
    engine::Object& o = h.runtime().newScene().create("Ear");
    Listener& l = o.add<Listener>();
    int ran = 0;
    auto fn = l.port()->callback<std::string>("heard", [&ran](const std::string&) { ++ran; });
    late = fn;
    callFromAnotherThread(fn, "before the destroy");  // queued, then its behaviour goes
    h.runtime().destroy(o);
    h.stepFrames(1);  // the destroy happens at the end of this frame, after the queue ran
    EXPECT_EQ(ran, 1);
    callFromAnotherThread(fn, "after the destroy");
    h.stepFrames(2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(h.console().texts().empty());
  }
  // The runtime and its queue are gone: the cut port drops the call.
  callFromAnotherThread(late, "after the runtime");
}

}  // namespace
