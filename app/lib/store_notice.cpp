/*
 * Words the unsaved-progress notice and draws it as an overlay band. The callback asks for the
 * scene and the store's state at each draw, so the band comes and goes with them.
 */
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

void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex) {
  rt.system<engine::OverlayLayer>().add([&rt, menuBuildIndex](engine::OverlayPainter& p) {
    if (!rt.currentScene() || rt.currentScene()->buildIndex() != menuBuildIndex) return;
    const std::string text = unsavedProgressNotice(rt);
    if (text.empty()) return;
    const engine::Vec2 screen = p.screenSize();
    const float size = std::max(11.0f, screen.y * 0.016f);
    const float height = size * 3.4f;
    // y grows upward. On a screen 1000 high the text size is 16 and the band is 54.4 high,
    // starting at 935.6, which leaves 10 free above it.
    const engine::Rect band{screen.x * 0.03f, screen.y - height - screen.y * 0.01f, screen.x * 0.94f, height};
    p.rect(band, engine::Color(0.55f, 0.12f, 0.1f, 0.9f), size * 0.5f);
    p.text({band.x + size * 0.6f, band.y, band.width - size * 1.2f, band.height}, text, size, engine::Color(1, 1, 1, 1));
  });
}

}  // namespace app
