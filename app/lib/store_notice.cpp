#include "app/lib/store_notice.h"

#include <algorithm>

#include "engine/overlay.h"
#include "engine/prefs.h"

namespace app {

std::string unsavedProgressNotice(engine::Runtime& rt) {
  engine::Prefs& prefs = rt.prefs();
  if (!prefs.writable()) return "Progress is not being saved: " + prefs.unwritableReason() + " (" + prefs.path() + ")";
  if (!prefs.repaired().empty()) return "Saved progress was damaged and has been repaired: " + prefs.repaired();
  return "";
}

void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex, int levelBuildIndex) {
  rt.system<engine::OverlayLayer>().add([&rt, menuBuildIndex, levelBuildIndex](engine::OverlayPainter& p) {
    if (!rt.currentScene()) return;
    const int scene = rt.currentScene()->buildIndex();
    if (scene != menuBuildIndex && scene != levelBuildIndex) return;
    const std::string text = unsavedProgressNotice(rt);
    if (text.empty()) return;
    const engine::Vec2 screen = p.screenSize();
    const float size = std::max(11.0f, screen.y * 0.016f);
    const float height = size * 3.4f;
    const float margin = screen.y * 0.01f;
    const float y = scene == menuBuildIndex ? screen.y - height - margin : margin;  // origin bottom-left
    const engine::Rect band{screen.x * 0.03f, y, screen.x * 0.94f, height};
    p.rect(band, engine::Color(0.55f, 0.12f, 0.1f, 0.9f), size * 0.5f);
    p.text({band.x + size * 0.6f, band.y, band.width - size * 1.2f, band.height}, text, size, engine::Color(1, 1, 1, 1));
  });
}

}  // namespace app
