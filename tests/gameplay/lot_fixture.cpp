/*
 * Sets up the scene a gameplay test plays in and turns test steps into taps, waits and readings on
 * a headless harness. SetUp gives each test a fresh harness and temporary folder; load or
 * loadLevelText then loads a scene, sets levelPath_, adds the level screen if asked and runs one
 * frame. Car lookups, and the taps and waits built on them, resolve ids under levelPath_, so they
 * need one of the two loads first. Screen readings also need that load to have added the screen.
 */
#include "lot_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/lib/startup.h"
#include "engine/physics/camera.h"
#include "engine/prefs.h"
#include "engine/scene_loader.h"
#include "engine/ui/text.h"
#include "state/constantss.h"

namespace gameplaytest {

namespace {

// The level screen's objects the puzzle and the screen's own start, failure and completion touch.
const char* kScreenJson = R"({
  "name": "Screen",
  "children": [
    {"name": "Moves", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
    {"name": "Coins", "components": [{"type": "Text"}]},
    {"name": "LevelNo", "components": [{"type": "Text"}]},
    {"name": "Hand", "children": [{"name": "Hint 0", "active": false}, {"name": "Hint 1", "active": false}]},
    {"name": "DoubleRoad", "active": false},
    {"name": "Pause", "components": [{"type": "AudioSource", "clip": "click", "playOnAwake": false}]},
    {"name": "CoinBar"}, {"name": "Complete", "active": false}, {"name": "CompletePanel", "active": false},
    {"name": "Next", "active": false}, {"name": "Failed", "active": false}, {"name": "LoadFail", "active": false},
    {"name": "Paused", "active": false}, {"name": "Loading", "active": false}, {"name": "LoadingPlain", "active": false},
    {"name": "LevelCamera", "active": false}
  ],
  "components": [{"type": "VexlotUiManager",
    "moveTextParent": "Screen/Moves", "moveText": "Screen/Moves/Text", "coinText": "Screen/Coins",
    "levelText": "Screen/LevelNo", "TutotialHand": "Screen/Hand", "doubleRoadMapPanel": "Screen/DoubleRoad",
    "pauseBtn": "Screen/Pause", "btnClickSound": "Screen/Pause", "coinBar": "Screen/CoinBar",
    "levelComplete": "Screen/Complete", "completepanel": "Screen/CompletePanel", "nextBtn": "Screen/Next",
    "levelFailed": "Screen/Failed", "loadfail": "Screen/LoadFail", "levelPause": "Screen/Paused",
    "LoadingPanel": "Screen/Loading", "loadinNointerstitial": "Screen/LoadingPlain", "levelCamera": "Screen/LevelCamera"}]
})";

}  // namespace

void Lot::SetUp() {
  app::registerAllTypes();
  h = std::make_unique<engine::Harness>();
  // mkdtemp overwrites the six X characters in place, hence the writable tmpl.data(). Each test
  // gets a folder of its own, so fixed names such as level.json cannot clash between test
  // processes running side by side.
  std::string tmpl = (std::filesystem::temp_directory_path() / "vexlot-lot-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  tempDir_ = tmpl;
}

void Lot::TearDown() {
  // The harness goes before the folder, so nothing it owns outlives the files it was loaded from.
  // With the error_code overload a failed removal does not throw, so a leftover folder does not
  // fail the test.
  h.reset();
  std::error_code ec;
  std::filesystem::remove_all(tempDir_, ec);
}

void Lot::load(int levelIndex, bool withScreen) {
  // Stored before the scene loads, so that the level starting in the first frame finds it.
  h->prefs().setInt(Constantss::kLevel1, levelIndex);
  h->loadSceneFile("scenes/test_lot.json");
  // The fixed "00" makes a three-digit name for indexes 0 to 9: 2 gives Levels/level_002.
  levelPath_ = "Levels/level_00" + std::to_string(levelIndex);
  // The screen comes after the scene, because addScreen needs a current scene and its GameManager,
  // and before the first frame, so it is in place when the level starts.
  if (withScreen) addScreen();
  h->stepFrames(1);
}

void Lot::loadLevelText(const std::string& levelJson, int copies, bool withScreen) {
  const std::string file = writeTemp("level.json", levelJson);
  nlohmann::json levels = nlohmann::json::array(), paths = nlohmann::json::array();
  // The copies share one file and differ by name; the manager's path list is built in the same
  // order, so entry i is Levels/fixture i.
  for (int i = 0; i < copies; ++i) {
    levels.push_back({{"generate", "level"}, {"file", file}, {"name", "fixture" + std::to_string(i)}});
    paths.push_back("Levels/fixture" + std::to_string(i));
  }
  // In nlohmann initializer lists, a list made up of pairs that start with a string becomes an
  // object and other lists become arrays; the extra braces around a component keep "components" an
  // array of one object. The camera sits 24 units up and is pitched 90 degrees to look straight
  // down on the lot.
  nlohmann::json scene = {
      {"objects",
       {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 24, 0}}, {"rotation", {90, 0, 0}},
         {"components", {{{"type", "Camera"}}}}},
        {{"name", "GameManager"}, {"components", {{{"type", "VexlotManager"}, {"Levels", paths}, {"GamePlayMusic", "Music"}}}}},
        {{"name", "Music"}},
        {{"name", "Levels"}, {"children", levels}}}}};
  h->loadSceneFile(writeTemp("scene.json", scene.dump()));
  // The copy comes from the stored index, not from an argument: a test that wants copy 1 stores 1
  // under kLevel1 before this call, and car lookups then go to Levels/fixture1.
  levelPath_ = "Levels/fixture" + std::to_string(h->prefs().getInt(Constantss::kLevel1));
  if (withScreen) addScreen();
  h->stepFrames(1);
}

// The stream is a temporary that closes at the end of its statement, so the text is on file before
// the path is returned. Reusing a name replaces the earlier file.
std::string Lot::writeTemp(const std::string& name, const std::string& text) {
  std::string path = tempDir_ + "/" + name;
  std::ofstream(path) << text;
  return path;
}

void Lot::addScreen() {
  engine::Runtime& rt = h->runtime();
  engine::SceneLoader loader(rt);
  engine::Object& o = loader.instantiateJson(nlohmann::json::parse(kScreenJson), "screen", *rt.currentScene());
  // Wired by hand because GameManager belongs to the loaded scene, while the paths in kScreenJson
  // point at the screen's own children.
  o.require<VexlotUiManager>().GameManager = rt.find("GameManager");
}

// Throws instead of asserting, because it returns a reference and gtest's ASSERT macros need a
// void function; gtest reports the exception as a failure of the test.
engine::Object& Lot::car(const std::string& id) {
  engine::Object* o = h->runtime().find(levelPath_ + "/Lot/Cars/" + id);
  if (!o) throw std::runtime_error("no car " + id);
  return *o;
}

// A failed ASSERT here leaves this helper alone: the calling test is marked as failed but carries
// on without the tap.
void Lot::tapWorld(engine::Vec3 world) {
  engine::Camera* cam = engine::Camera::main(h->runtime());
  ASSERT_NE(cam, nullptr);
  engine::Vec3 p = cam->worldToScreenPoint(world, h->runtime().screenSize());
  h->tap({p.x, p.y});
}

// The position is read at the time of the tap, so a car under way is tapped where it is now.
void Lot::tapCar(const std::string& id) { tapWorld(car(id).transform().position() + engine::Vec3(0, 0.4f, 0)); }

// The car is looked up once, before the wait, so an unknown id throws rather than counting as
// gone. Holding the reference relies on a car that has left being switched off, not destroyed.
bool Lot::waitGone(const std::string& id, double maxSeconds) {
  engine::Object& c = car(id);
  return h->runUntil([&] { return !c.activeSelf(); }, maxSeconds);
}

// Also throws when the scene was loaded without the screen. Nested parts are given as a path, such
// as "Moves/Text".
engine::Object& Lot::screenPart(const std::string& name) {
  engine::Object* o = h->runtime().find("Screen/" + name);
  if (!o) throw std::runtime_error("no screen part " + name);
  return *o;
}

std::string Lot::moveText() { return screenPart("Moves/Text").require<engine::Text>().text(); }

// Counts lines, not occurrences: a line holding the fragment twice adds one.
size_t Lot::linesMentioning(const std::string& fragment) const {
  size_t n = 0;
  for (const auto& l : h->console().lines())
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

size_t Lot::errorLines() const {
  size_t n = 0;
  for (const auto& l : h->console().lines())
    if (l.level == engine::LogLevel::Error) ++n;
  return n;
}

}  // namespace gameplaytest
