/*
 * Runs the level scene in an engine harness, with a stub menu written to a temporary directory,
 * and lets tests act on it as a player would. A level is chosen through the prefs, so startLevel
 * stores the index before it loads the scene and then steps the frame that opens the lot. The
 * other helpers work on whatever scene is current. A failed lookup throws, while a failed tap or
 * click records a fatal assertion that returns only from the helper.
 */
#include "level_screen_fixture.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/physics/camera.h"
#include "engine/ui/text.h"

namespace uitest {

LevelScreen::LevelScreen() {
  app::registerAllTypes();
  char tmpl[] = "/tmp/vexlot-level-screen-XXXXXX";
  stubDir = mkdtemp(tmpl);
  std::ofstream(stubDir / "menu.json") << R"({"objects": [{"name": "Menu Stub"}]})";
  engine::RuntimeOptions options;
  // The position in this list is the build index that sceneIndex reports, so the order must agree
  // with the scene constants.
  options.buildList = {(stubDir / "start.json").string(), (stubDir / "menu.json").string(), "scenes/level.json"};
  h = std::make_unique<engine::Harness>(options);
  h->device().overrideReachability(engine::Reachability::LocalNetwork);
}

LevelScreen::~LevelScreen() {
  // The runtime goes first, so nothing still uses the stub directory when it is removed.
  h.reset();
  std::filesystem::remove_all(stubDir);
}

void LevelScreen::startLevel(int levelIndex) {
  prefs().setInt("Level1", levelIndex);
  h->loadScene(kLevelScene);
  h->stepFrames(1);
}

int LevelScreen::sceneIndex() const { return h->runtime().currentScene()->buildIndex(); }

engine::Object& LevelScreen::find(const std::string& path) const {
  engine::Object* o = h->runtime().find(path);
  if (!o) throw std::runtime_error("no object at " + path);
  return *o;
}

std::string LevelScreen::text(const std::string& path) const { return find(path).require<engine::Text>().plainText(); }

namespace {

engine::Object* findCar(engine::Object& o, const std::string& id) {
  // The parent is checked too, because another object in the level may share a car's id.
  if (o.name() == id && o.parent() && o.parent()->name() == "Cars") return &o;
  for (auto& c : o.children())
    if (engine::Object* found = findCar(*c, id)) return found;
  return nullptr;
}

}  // namespace

engine::Object& LevelScreen::car(int levelIndex, const std::string& id) const {
  char level[32];
  std::snprintf(level, sizeof level, "Levels/level_%03d", levelIndex);
  engine::Object* o = findCar(find(level), id);
  if (!o) throw std::runtime_error("no car " + id + " in " + level);
  return *o;
}

void LevelScreen::tapCar(int levelIndex, const std::string& id) {
  engine::Camera* camera = engine::Camera::main(h->runtime());
  ASSERT_NE(camera, nullptr);
  engine::Vec3 p = camera->worldToScreenPoint(car(levelIndex, id).transform().position(), h->runtime().screenSize());
  h->tap({p.x, p.y});
}

void LevelScreen::click(const std::string& path) { ASSERT_TRUE(h->click(path)) << path; }

size_t LevelScreen::errorLines() const {
  size_t n = 0;
  for (auto& line : h->console().lines()) n += line.level == engine::LogLevel::Error;
  return n;
}

}  // namespace uitest
