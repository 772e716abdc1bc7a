/*
 * Builds a throwaway asset folder for each menu test and runs the game's menu on it through a
 * harness. The constructor makes the folder first, then starts the harness on it, and the
 * destructor deletes it. Scenes and prefabs are links to the real assets, while the level files
 * are generated. The remaining helpers look up objects by path in the running scene, click them,
 * and read back their state, the console and the recorded ad calls.
 */
#include "menu_fixture.h"

#include <algorithm>
#include <fstream>

#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "gameplay/level_file.h"
#include "gameplay/register.h"
#include "ui/menu_register.h"
#include "ui/register.h"

namespace fs = std::filesystem;

namespace menutest {

namespace {

engine::RuntimeOptions optionsFor(const fs::path& assets) {
  engine::RuntimeOptions o = app::gameRuntimeOptions();
  o.assetDir = assets.string();
  return o;
}

}  // namespace

// The static's initialiser runs once per process, so each fixture and the tests without one can
// call this freely.
void MenuTest::registerTypes() {
  static bool registered = [] {
    app::registerAllTypes();
    engine::TypeRegistry& r = engine::TypeRegistry::instance();
    registerGameplay(r);
    registerUiScreens(r);
    registerMenuScreens(r);
    return true;
  }();
  (void)registered;
}

fs::path MenuTest::makeAssets() {
  registerTypes();
  // mkdtemp overwrites the X's in place, which is why it gets the string's own buffer and the
  // folder name is read from tmpl afterwards.
  std::string tmpl = (fs::temp_directory_path() / "vexlot-menu-assets-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary asset folder");
  fs::path dir = tmpl;
  fs::path real = VEXLOT_ASSET_DIR;
  fs::create_directory_symlink(real / "scenes", dir / "scenes");
  fs::create_directory_symlink(real / "prefabs", dir / "prefabs");
  // A real folder, not a link, because files are written into it; through a link they would
  // overwrite the shipped levels.
  fs::create_directory(dir / "levels");
  nlohmann::json level = engine::readJsonFile((real / levelFileName(0)).string(), levelFileName(0));
  int moves = level.at("moves").get<int>();
  for (int i = 0; i < kLevels; ++i) {
    level["moves"] = moves + i;
    std::ofstream(dir / levelFileName(i)) << level.dump(1);
  }
  return dir;
}

// Relies on assets being declared before h: members are initialised in that order, so the folder
// exists when its path is handed to the harness.
MenuTest::MenuTest() : assets(makeAssets()), h(optionsFor(assets)) {
  h.device().overrideReachability(engine::Reachability::LocalNetwork);
}

MenuTest::~MenuTest() {
  std::error_code ec;
  // Removes the links themselves, not the assets they point to. The error code keeps a failed
  // removal from throwing out of the destructor.
  fs::remove_all(assets, ec);
}

adstest::RecordingMediation& MenuTest::addAdManager() {
  engine::Object& o = rt().survivors().create("Ad Manager");
  auto& ads = o.add<adstest::RecordingMediation>();
  ads.rewardedReady = true;
  return ads;
}

size_t MenuTest::rewardedShows(const adstest::RecordingMediation& ads) {
  return static_cast<size_t>(std::count(ads.calls.begin(), ads.calls.end(), "ShowRewardedVideo"));
}

int MenuTest::firstLevelMoves() { return loadLevelFile(std::string(VEXLOT_ASSET_DIR) + "/" + levelFileName(0)).moves; }

// Throws on a missing object, so callers can use the reference unchecked and the test fails with
// the path.
engine::Object& MenuTest::find(const std::string& path) {
  engine::Object* o = rt().find(path);
  if (!o) throw std::runtime_error("no object at " + path);
  return *o;
}

std::string MenuTest::text(const std::string& path) { return find(path).require<engine::Text>().text(); }

std::string MenuTest::button(int i) { return "Canvas/LevelSelection/Viewport/Content/Level " + std::to_string(i); }

bool MenuTest::open(int i) {
  engine::Object& b = find(button(i));
  return b.child(1).activeSelf() && !b.child(0).activeSelf() && b.require<engine::Button>().interactable;
}

float MenuTest::scrollValue() { return find("Canvas/LevelSelection/Scrollbar").require<engine::Scrollbar>().value(); }

// A failed ASSERT returns from this helper only; the calling test carries on with its next line.
void MenuTest::click(const std::string& path) { ASSERT_TRUE(h.click(path)) << path; }

std::vector<std::string> MenuTest::errors() {
  std::vector<std::string> out;
  for (const auto& line : h.console().lines())
    if (line.level == engine::LogLevel::Error) out.push_back(line.text);
  return out;
}

}  // namespace menutest
