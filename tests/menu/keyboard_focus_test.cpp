// The menu with a keyboard only: Tab reaches the buttons on screen (and none of a hidden panel)
// top to bottom, round the screen, Shift+Tab back; Enter on Play opens the level as a tap would.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/lib/startup.h"
#include "engine/harness.h"
#include "engine/ui/keyboard_focus.h"
#include "state/scene_index.h"

namespace menutest {
namespace {

constexpr const char* kPlay = "Canvas/MainPanel/PlayButton";

TEST(KeyboardFocus, TabReachesTheMenusButtonsAndEnterPressesTheOneChosen) {
  app::registerAllTypes();
  engine::Harness h(app::gameRuntimeOptions());
  h.loadScene(kMenuScene);
  h.stepFrames(1);
  engine::KeyboardFocus focus(h.runtime());
  EXPECT_FALSE(focus.key(engine::FocusKey::Press)) << "nothing is chosen before the first Tab";

  const std::vector<std::string> order = focus.reachable();
  ASSERT_GE(order.size(), 2u);
  EXPECT_NE(std::find(order.begin(), order.end(), kPlay), order.end());
  for (const std::string& path : order) EXPECT_EQ(path.rfind("Canvas/LevelSelection", 0), std::string::npos) << path << " is hidden";

  for (const std::string& path : order) {
    ASSERT_TRUE(focus.key(engine::FocusKey::Next));
    EXPECT_EQ(focus.focused(), path);
  }
  focus.key(engine::FocusKey::Next);
  EXPECT_EQ(focus.focused(), order.front()) << "Tab goes round the screen";
  focus.key(engine::FocusKey::Previous);
  EXPECT_EQ(focus.focused(), order.back());

  while (focus.focused() != kPlay) focus.key(engine::FocusKey::Next);
  ASSERT_TRUE(focus.key(engine::FocusKey::Press));
  h.advance(6.0);  // Play shows the loading panel and opens the level 5 s later
  const int scene = h.runtime().pendingLoad() >= 0 ? h.runtime().pendingLoad() : h.runtime().currentScene()->buildIndex();
  EXPECT_EQ(scene, kLevelScene);
}

}  // namespace
}  // namespace menutest
