// A replay file drives the windowed run and the headless runtime to the same state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/harness.h"
#include "engine/registry.h"
#include "engine/render/game_loop.h"
#include "engine/replay.h"
#include "engine/ui/ui.h"

namespace {

using engine::Vec2;

/// Counts clicks of its button and keeps where, in canvas units, the pointer went down.
class ReplayProbe : public engine::Behaviour {
 public:
  int clicks = 0;
  std::vector<Vec2> downs;
  void count() { ++clicks; }
  void onUpdate() override {
    // Runs for a press anywhere, on the button or not, so `downs` also records taps that `clicks`
    // misses.
    if (!input().pointerDown()) return;
    auto* canvas = runtime().findObjectOfType<engine::Canvas>();
    // Canvas units don't depend on the screen's size, so positions from two runs at different
    // scales can be compared.
    downs.push_back(canvas->screenToCanvas(input().downPosition()));
  }
};

// The button's centre is at 0.5 * 1080 = 540 and 0.2 * 1920 = 384 in canvas units. It spans x 340
// to 740 and y 304 to 464, which the taps in the tests rely on.
void buildScene(engine::Runtime& rt) {
  engine::Scene& scene = rt.newScene("replay");
  engine::Object& canvas = scene.create("Canvas");
  canvas.add<engine::Canvas>().referenceResolution = {1080, 1920};
  engine::Object& next = scene.create("Next", &canvas);
  next.add<engine::RectTransform>().setFixed({0.5f, 0.2f}, {400, 160});
  next.add<engine::Image>();
  // The handler is given by type and method name, so it depends on the registration in SetUp.
  next.add<engine::Button>().onClick.push_back({&next, "ReplayProbe", "Count", {}});
  next.add<ReplayProbe>();
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::registerUiTypes(engine::TypeRegistry::instance());
    engine::TypeRegistry::instance().add<ReplayProbe>("ReplayProbe").method("Count", &ReplayProbe::count);
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("vexlot-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    auto path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(ReplayTest, WindowedRunReachesTheHeadlessState) {
  // A click by path, a canvas tap on the button, and a canvas tap beside it.
  std::string path = write("taps.json", R"([
    {"at": 0.5, "click": "Canvas/Next"},
    {"at": 1.0, "tap": [540, 384]},
    {"at": 1.5, "tap": [100, 1800]}
  ])");

  engine::Harness headless;
  buildScene(headless.runtime());
  engine::Replay replay = engine::Replay::load(path);
  // The small margin keeps a clock that rounding left just short of 2.0 from taking one more step,
  // which would upset the frame count compared below.
  while (headless.runtime().time().unscaledTime + 1e-6 < 2.0) {
    // Actions are applied before the step, so that the step sees their input.
    replay.apply(headless);
    headless.stepFrames(1);
  }
  auto* expected = headless.runtime().findObjectOfType<ReplayProbe>();
  // The click by path and the tap at (540, 384) hit the button; the tap at (100, 1800) only adds a
  // press.
  ASSERT_EQ(expected->clicks, 2);
  ASSERT_EQ(expected->downs.size(), 3u);

  // The window is wider than the game and not its size: letterboxed, another screen scale.
  engine::Harness windowed;
  buildScene(windowed.runtime());
  engine::render::WindowOptions o;
  o.width = 700;
  o.height = 900;
  // The same moment at which the headless loop stops, as the frame counts must match.
  o.screenshotAt = 2.0;
  o.replayPath = path;
  std::string error;
  auto frame = engine::render::captureFrame(windowed.runtime(), o, &error);
  if (!frame) GTEST_SKIP() << error;
  // Whole pixels rarely give 9:16 exactly: 900 high would need 506.25 wide. The tolerance is one
  // pixel of width.
  EXPECT_NEAR(static_cast<double>(frame->width) / frame->height, 9.0 / 16.0, 1.0 / frame->height);
  auto* seen = windowed.runtime().findObjectOfType<ReplayProbe>();
  EXPECT_EQ(windowed.runtime().time().frame, headless.runtime().time().frame);
  EXPECT_EQ(seen->clicks, expected->clicks);
  ASSERT_EQ(seen->downs.size(), expected->downs.size());
  for (size_t i = 0; i < seen->downs.size(); ++i) {
    // With the game about 506 pixels wide, a pixel spans some 2.1 canvas units, so rounding to a
    // pixel may shift a press by about one unit.
    EXPECT_NEAR(seen->downs[i].x, expected->downs[i].x, 2.0f) << i;
    EXPECT_NEAR(seen->downs[i].y, expected->downs[i].y, 2.0f) << i;
  }
}

TEST_F(ReplayTest, BrokenFilesAreRejectedNamingTheAction) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // In the fourth case both actions are wrong, and the first must be the one named.
  const Case cases[] = {
      {R"({"taps": []})", "list of actions"},
      {R"([{"tap": [1, 2]}])", "action 0: \"at\""},
      {R"([{"at": 1, "tap": [1]}])", "action 0: tap: expected [x, y]"},
      {R"([{"at": 1}, {"at": 2, "tap": [1, 2], "click": "A"}])", "action 0: expected exactly one"},
      {R"([{"at": 1, "click": 3}])", "click: expected an object path"},
      {R"([{"at": 1, "tap": [1, 2]}, {"at": 2, "clik": "A", "tap": [1, 2]}])", "action 1: unknown key \"clik\""},
      {R"({"actions": [], "speed": 2})", "unknown key \"speed\" beside \"actions\""},
  };
  for (const Case& c : cases) {
    std::string path = write("bad.json", c.text);
    try {
      engine::Replay::load(path);
      // Reached only if load did not throw.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const engine::ReplayError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST_F(ReplayTest, AClickOnAMissingObjectBreaksTheReplayNamingTheAction) {
  engine::Harness h;
  buildScene(h.runtime());
  engine::Replay replay =
      engine::Replay::parse(nlohmann::json::parse(R"([{"at": 0, "click": "Canvas/Next"}, {"at": 0.5, "click": "Canvas/Gone"}])"), "inline");
  replay.apply(h);
  h.stepFrames(1);
  EXPECT_EQ(replay.failure(), "");
  // With the step above, 41 steps at 60 a second reach about 0.68 s, past the second action's 0.5
  // s.
  for (int i = 0; i < 40; ++i) {
    replay.apply(h);
    h.stepFrames(1);
  }
  // A failed action still leaves the replay finished, so a loop waiting for its end is not held
  // up.
  EXPECT_TRUE(replay.finished());
  const std::string line = "replay inline: action 1 at 0.50 s: no active UI object at 'Canvas/Gone' to click";
  EXPECT_EQ(replay.failure(), line);
  EXPECT_TRUE(h.console().contains(line));
}

}  // namespace
