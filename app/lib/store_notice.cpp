#include "app/lib/store_notice.h"

#include <algorithm>

#include "engine/overlay.h"
#include "engine/prefs.h"

namespace app {

std::string unsavedProgressNotice(engine::Runtime& rt) {
  engine::Prefs& prefs = rt.prefs();
  if (prefs.writable()) return "";
  return "Progress is not being saved: " + prefs.unwritableReason() + " (" + prefs.path() + ")";
}

std::string damagedProgressNotice(engine::Runtime& rt) {
  const std::string& aside = rt.prefs().movedAside();
  if (aside.empty()) return "";
  return "Your saved progress was damaged and could not be read, so the game started afresh (the damaged copy is kept as " +
         aside + ")";
}

std::string storeNotice(engine::Runtime& rt, int menuBuildIndex) {
  if (!rt.currentScene() || rt.currentScene()->buildIndex() != menuBuildIndex) return "";
  std::string text = unsavedProgressNotice(rt);
  return text.empty() ? damagedProgressNotice(rt) : text;
}

engine::Rect storeNoticeBand(engine::Vec2 screen) {
  const float size = std::max(11.0f, screen.y * 0.016f);
  const float height = size * 3.4f;
  return {screen.x * 0.03f, screen.y - height - screen.y * 0.01f, screen.x * 0.94f, height};
}

void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex) {
  rt.system<engine::OverlayLayer>().add([&rt, menuBuildIndex](engine::OverlayPainter& p) {
    const std::string text = storeNotice(rt, menuBuildIndex);
    if (text.empty()) return;
    const engine::Rect band = storeNoticeBand(p.screenSize());
    const float size = band.height / 3.4f;
    p.rect(band, engine::Color(0.55f, 0.12f, 0.1f, 0.9f), size * 0.5f);
    p.text({band.x + size * 0.6f, band.y, band.width - size * 1.2f, band.height}, text, size, engine::Color(1, 1, 1, 1));
  });
}

}  // namespace app
