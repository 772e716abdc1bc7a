#include "app/lib/startup.h"

#include <cstdlib>

#include "app/lib/analytics_setup.h"
#include "engine/registry.h"

#include "engine/media.h"
#include "engine/physics/physics.h"
#include "engine/shape.h"
#include "engine/ui/ui.h"
#include "ads/register.h"
#include "gameplay/level_set.h"
#include "gameplay/register.h"
#include "services/register.h"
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
  installQuietAnalytics();
}

engine::RuntimeOptions gameRuntimeOptions() {
  engine::RuntimeOptions o;
  if (const char* dir = std::getenv("VEXLOT_ASSETS"); dir && *dir) o.assetDir = dir;
  o.buildList = {"scenes/start.json", "scenes/menu.json", "scenes/level.json"};
  return o;
}

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vexlot";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vexlot";
  return "vexlot-data";
}

}  // namespace app
