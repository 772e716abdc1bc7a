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
  if (!rt.prefs().repaired().empty()) return "Your saved progress was damaged and has been repaired: " + rt.prefs().repaired();
  const std::string& aside = rt.prefs().movedAside();
  if (aside.empty()) return "";
  return "Your saved progress was damaged and could not be read, so the game started afresh (the damaged copy is kept as " +
         aside + ")";
}

std::string storeNotice(engine::Runtime& rt, int menuBuildIndex, int levelBuildIndex) {
  if (!rt.currentScene()) return "";
  const int scene = rt.currentScene()->buildIndex();
  if (scene != menuBuildIndex && scene != levelBuildIndex) return "";
  std::string text = unsavedProgressNotice(rt);
  // What became of a damaged file is news for the menu; that nothing is saved matters mid-level too.
  if (text.empty() && scene == menuBuildIndex) text = damagedProgressNotice(rt);
  return text;
}

engine::Rect storeNoticeBand(engine::Vec2 screen, bool atFoot) {
  const float size = std::max(11.0f, screen.y * 0.016f);
  const float height = size * 3.4f;
  // origin bottom-left; at the top it stays under the menu's top bar (Back on the left, the coins
  // on the right, down to 7.5% of the height), never over it
  return {screen.x * 0.03f, atFoot ? screen.y * 0.01f : screen.y * 0.91f - height, screen.x * 0.94f, height};
}

bool storeNoticeAtFoot(engine::Runtime& rt, int levelBuildIndex) {
  return rt.currentScene() && rt.currentScene()->buildIndex() == levelBuildIndex;
}

void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex, int levelBuildIndex) {
  rt.system<engine::OverlayLayer>().add([&rt, menuBuildIndex, levelBuildIndex](engine::OverlayPainter& p) {
    const std::string text = storeNotice(rt, menuBuildIndex, levelBuildIndex);
    if (text.empty()) return;
    const engine::Rect band = storeNoticeBand(p.screenSize(), storeNoticeAtFoot(rt, levelBuildIndex));
    const float size = band.height / 3.4f;
    p.rect(band, engine::Color(0.55f, 0.12f, 0.1f, 0.9f), size * 0.5f);
    p.text({band.x + size * 0.6f, band.y, band.width - size * 1.2f, band.height}, text, size, engine::Color(1, 1, 1, 1));
  });
}

}  // namespace app
