// No ad ever covers what the player needs: every screen of the menu and the level, in each ad
// state the game's flow gives it (the small banner, the medium rectangle, the two after one
// another, a rewarded video come and gone), at the window's shape, two phones and two resized
// desktop windows, with no button, text or tutorial bubble meeting an ad on screen.
#include <gtest/gtest.h>

#include <sstream>

#include "app/lib/ad_network.h"
#include "app/lib/consent_setup.h"
#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/harness.h"
#include "engine/physics/camera.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "state/constantss.h"
#include "state/scene_index.h"
#include "tests/support/ad_state.h"
#include "ui/vexlot_ui_manager.h"

namespace uitest {
namespace {

namespace sb = sdk::ads::sandbox;

struct Shape {
  const char* name;
  engine::Vec2 screen;
};

// What the player sees of a control: its rectangle on screen, within its scroll view's clip.
bool onScreen(const engine::UiDrawItem& item, engine::Rect& out) {
  out = item.canvas->rectToScreen(item.rect);
  if (item.clip) out = out.intersection(item.canvas->rectToScreen(*item.clip));
  return out.width > 0.5f && out.height > 0.5f;
}

// A control the player needs: a button, a text with something to read, the tutorial's bubble.
bool needed(const engine::UiDrawItem& item) {
  engine::Object& o = item.graphic->object();
  if (o.get<engine::Button>()) return true;
  if (auto* t = dynamic_cast<engine::Text*>(item.graphic)) return !t->text().empty();
  return o.name() == "Card" && o.path().find("TutorialHand") != std::string::npos;
}

// Covers the screen, nearly opaque: what was drawn before it is out of sight.
bool hidesWhatIsBelow(const engine::UiDrawItem& item, engine::Vec2 screen) {
  engine::Rect r;
  if (!onScreen(item, r) || item.graphic->color.a < 0.9f || item.clip) return false;
  return r.xMin() <= 0.5f && r.yMin() <= 0.5f && r.xMax() >= screen.x - 0.5f && r.yMax() >= screen.y - 0.5f;
}

class AdOverlap : public ::testing::TestWithParam<Shape> {
 protected:
  std::unique_ptr<engine::Harness> h;
  std::shared_ptr<sb::SandboxAdNetwork> net;
  std::vector<std::string> seen;  // screens checked, with the ads they showed
  std::vector<std::string> overlaps;

  void SetUp() override {
    app::registerAllTypes();
    testutil::resetSharedAdState();
    h = std::make_unique<engine::Harness>(app::gameRuntimeOptions());
    h->runtime().setScreenSize(GetParam().screen);
    h->device().overrideMemoryMB(4096);
    h->device().overrideReachability(engine::Reachability::LocalNetwork);
    app::installConsentSandbox(h->runtime(), ":memory:", {});
    net = app::installAdNetwork(h->runtime(), {"", "fill", false});
    h->prefs().setInt(Constantss::kConsentAd, 1);
  }
  void TearDown() override {
    net.reset();
    h.reset();
  }

  engine::Runtime& rt() { return h->runtime(); }
  void click(const std::string& method) {
    const std::string path = engine::buttonBoundTo(rt(), method);
    ASSERT_FALSE(path.empty()) << "no button for " << method;
    ASSERT_TRUE(h->click(path)) << path;
  }
  bool active(const std::string& path) {
    engine::Object* o = rt().find(path);
    return o && o->activeInHierarchy();
  }

  // Every visible control against every ad on screen now.
  void check(const std::string& screenName) {
    const engine::Vec2 screen = rt().screenSize();
    std::vector<std::pair<std::string, engine::Rect>> ads;
    for (const sb::BannerState& b : net->banners())
      if (b.loaded && b.visible)
        ads.emplace_back(b.size == sdk::ads::AdSize::mediumRectangle() ? "medium rectangle" : "banner", sb::AdLayout::banner(b, screen));
    std::string label = screenName + " [";
    for (const auto& [name, r] : ads) label += name + ";";
    seen.push_back(label + "]");
    const auto& items = rt().system<engine::UiSystem>().drawList();
    size_t from = 0;
    for (size_t i = 0; i < items.size(); ++i)
      if (hidesWhatIsBelow(items[i], screen)) from = i;
    for (size_t i = from; i < items.size(); ++i) {
      engine::Rect r;
      if (!needed(items[i]) || !onScreen(items[i], r)) continue;
      for (const auto& [name, ad] : ads)
        if (r.overlaps(ad)) {
          std::ostringstream why;
          why << screenName << ": " << items[i].graphic->object().path() << " (" << r.x << "," << r.y << " " << r.width << "x" << r.height
              << ") meets the " << name << " (" << ad.x << "," << ad.y << " " << ad.width << "x" << ad.height << ")";
          overlaps.push_back(why.str());
        }
    }
  }
  // Checks now and each second for `seconds`, as the screen's ads come and go.
  void checkFor(const std::string& screenName, double seconds) {
    for (double t = 0; t <= seconds; t += 1) {
      check(screenName);
      h->advance(1);
    }
  }
  void tapCar(const std::string& path) {
    engine::Object* car = rt().find(path);
    ASSERT_TRUE(car && car->activeInHierarchy()) << path;
    engine::Camera* camera = engine::Camera::main(rt());
    ASSERT_NE(camera, nullptr);
    const engine::Vec3 p = camera->worldToScreenPoint(car->transform().position(), rt().screenSize());
    h->tap({p.x, p.y});
  }
  // The level again, as Restart loads it.
  void restart() {
    VexlotUiManager* before = VexlotUiManager::instance.get();
    VexlotUiManager::instance->KR_RestartLevel();
    ASSERT_TRUE(h->runUntil([&] { return VexlotUiManager::instance && VexlotUiManager::instance.get() != before; }, 2));
    h->stepFrames(2);
  }
  // Runs until no full-screen ad is up.
  void waitOutFullScreen() { h->runUntil([&] { return !net->showingFullScreen(); }, 30); }
};

TEST_P(AdOverlap, NoButtonTextOrTutorialBubbleMeetsAShownAd) {
  // Start scene (it carries the ad manager) to the menu.
  h->loadScene(kStartScene);
  ASSERT_TRUE(h->runUntil([&] { return rt().currentScene()->buildIndex() == kMenuScene; }, 20));
  waitOutFullScreen();  // the app-open ad of the hand-off
  h->advance(1.5);      // the banner's load
  checkFor("menu", 1);
  click("VX_SettingBn");
  check("settings");
  click("Open");
  check("privacy");
  click("Close");
  click("VX_SettingBassckBn");
  click("OnWatchVideo");
  check("free level offer");
  click("OnWatchVideoBack");
  click("OnLevelSelectionBtn");
  checkFor("level selection, loading", 9);
  checkFor("level selection", 2);
  click("OnPlayBtn");
  checkFor("before a level", 4);
  ASSERT_TRUE(h->runUntil([&] { return rt().currentScene()->buildIndex() == kLevelScene; }, 8));
  h->stepFrames(2);
  ASSERT_TRUE(active("Canvas/TutorialHand/Hint First")) << "the first level's tutorial";
  checkFor("level 1 with its tutorial", 2);
  click("KR_LevelPause");
  check("pause");
  click("KR_LevelResume");

  // The tutorial's cars in its order; the second hint after the first car is out.
  for (const char* id : {"red", "blue", "green"}) {
    tapCar(std::string("Levels/level_000/Lot/Cars/") + id);
    checkFor("level 1 with its tutorial", 3);
  }
  // Completion without an interstitial, the coin video, its return.
  ASSERT_TRUE(active("Canvas/LevelComplete"));
  checkFor("level complete", 7);
  ASSERT_TRUE(active("Canvas/LevelComplete/NextButton"));
  click("OnwatchVideoBtn");
  waitOutFullScreen();
  checkFor("level complete after the coin video", 3);

  // Out of moves: the failed screen behind its loading panel, then on its own.
  restart();
  VexlotUiManager::instance->KR_LevelFailed();
  checkFor("level failed", 11);

  // The third level's completion ends in the interstitial.
  h->prefs().setInt(Constantss::kLevel1, 2);
  h->prefs().setInt(Constantss::kLoop, 0);
  restart();
  checkFor("level 3", 1);
  VexlotUiManager::instance->KR_LevelComplete();
  checkFor("level complete before the interstitial", 2);
  waitOutFullScreen();
  checkFor("level complete after the interstitial", 7);

  std::string all;
  for (const std::string& s : seen) all += s + "\n";
  EXPECT_NE(all.find("menu [banner;]"), std::string::npos) << all;
  EXPECT_NE(all.find("level selection, loading [medium rectangle;]"), std::string::npos) << all;
  EXPECT_NE(all.find("level 1 with its tutorial [banner;]"), std::string::npos) << all;
  EXPECT_NE(all.find("pause [banner;]"), std::string::npos) << all;
  EXPECT_NE(all.find("level complete [medium rectangle;]"), std::string::npos) << all;
  EXPECT_NE(all.find("level complete after the coin video [banner;]"), std::string::npos) << all;
  EXPECT_NE(all.find("level failed [banner;]"), std::string::npos) << all;
  EXPECT_NE(all.find("level failed [medium rectangle;]"), std::string::npos) << all;
  EXPECT_EQ(net->clicks(), 0) << "a click of the walk reached an ad";
  std::string report;
  for (const std::string& o : overlaps) report += o + "\n";
  EXPECT_TRUE(overlaps.empty()) << overlaps.size() << " overlaps:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdOverlap,
                         ::testing::Values(Shape{"window_540x960", {540, 960}}, Shape{"phone_390x844", {390, 844}},
                                           Shape{"tall_phone_1080x2400", {1080, 2400}}, Shape{"resized_window_450x800", {450, 800}},
                                           Shape{"wide_window_900x1000", {900, 1000}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace uitest
