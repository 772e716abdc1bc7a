/*
 * Prepares the process and a runtime for the game: fills the engine's registries, supplies the
 * scene list, opens a chosen level and finds the data folder. Callers run registerAllTypes first
 * and build a runtime from gameRuntimeOptions; openLevelNow then needs that runtime with its
 * preferences in place.
 */
#include "app/lib/startup.h"

#include <cstdlib>
#include <stdexcept>

#include "app/lib/analytics_setup.h"
#include "app/lib/game_sounds.h"
#include "app/lib/game_sprites.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/registry.h"

#include "engine/media.h"
#include "engine/physics/physics.h"
#include "engine/shape.h"
#include "engine/ui/ui.h"
#include "ads/register.h"
#include "gameplay/level_set.h"
#include "gameplay/register.h"
#include "engine/ui/text.h"
#include "services/register.h"
#include "state/constantss.h"
#include "ui/menu_register.h"
#include "ui/register.h"

namespace app {

void registerAllTypes() {
  auto& r = engine::TypeRegistry::instance();
  engine::registerPhysicsTypes(r);
  engine::registerMediaTypes(r);
  engine::registerUiTypes(r);
  engine::registerShapeTypes(r);
  registerAdsTypes(r);
  registerGameplay(r);
  registerLevelSetGenerator();
  registerUiScreens(r);
  registerMenuScreens(r);
  registerServicesTypes(r);
  registerGameSprites();
  engine::addTextCharacters(kTextCharacters);
  engine::addDefaultClips(&registerBuiltinClips);
  installQuietAnalytics();
}

engine::RuntimeOptions gameRuntimeOptions() {
  engine::RuntimeOptions o;
  if (const char* dir = std::getenv("VEXLOT_ASSETS"); dir && *dir) o.assetDir = dir;
  // Sized first because the scene constants index straight into the list; a fourth scene needs a
  // larger size here.
  o.buildList.resize(3);
  o.buildList[kStartScene] = "scenes/start.json";
  o.buildList[kMenuScene] = "scenes/menu.json";
  o.buildList[kLevelScene] = "scenes/level.json";
  return o;
}

void openLevelNow(engine::Runtime& rt, int number) {
  const size_t count = shippedLevelFiles(rt).size();
  // Testing below 1 first keeps a negative number from wrapping to a huge size_t in the cast.
  if (number < 1 || static_cast<size_t>(number) > count)
    throw std::out_of_range("there is no level " + std::to_string(number) + ": the game has levels 1 to " + std::to_string(count));
  rt.prefs().setInt(Constantss::kModeNo, 0);
  // Stored counting from 0, so level 3 is saved as 2.
  rt.prefs().setInt(Constantss::kLevel1, number - 1);
  rt.loadSceneNow(kLevelScene);
}

std::string defaultDataDir() {
  // A variable that is set but empty counts as unset, here and for HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vexlot";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vexlot";
  return "vexlot-data";
}

}  // namespace app
