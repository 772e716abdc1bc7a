/*
 * Moves a focus, held as an object path, over the pressable buttons on screen and turns a press
 * into a queued pointer tap. The button list is rebuilt from the active objects on each key, so a
 * path that has dropped out of it counts as no focus. The ring comes from an overlay callback that
 * looks the path up again whenever it runs. That callback captures this object, so the destructor
 * has to remove it.
 */
#include "engine/ui/keyboard_focus.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/overlay.h"
#include "engine/runtime.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

struct Reachable {
  std::string path;
  Vec2 centre;
};

std::vector<Reachable> buttonsInReadingOrder(const Runtime& rt) {
  std::vector<Reachable> out;
  rt.forEachActiveObject([&](Object& o) {
    auto* b = o.get<Button>();
    Vec2 centre;
    if (b && b->enabled() && b->interactable && uiScreenCentre(o, centre)) out.push_back({o.path(), centre});
    return true;
  });
  // Screen y grows upwards; buttons within a few pixels of one height read as one row.
  std::stable_sort(out.begin(), out.end(), [](const Reachable& a, const Reachable& b) {
    if (std::fabs(a.centre.y - b.centre.y) > 4.0f) return a.centre.y > b.centre.y;
    return a.centre.x < b.centre.x;
  });
  return out;
}

// The rectangle of a UI object on screen, from its canvas.
bool screenRect(Object& o, Rect& out) {
  Canvas* canvas = o.getInParents<Canvas>();
  RectTransform* t = o.get<RectTransform>();
  if (!canvas || !t) return false;
  out = canvas->rectToScreen(t->rect());
  return true;
}

const KeyboardFocus* latestFocus = nullptr;

}  // namespace

const KeyboardFocus* KeyboardFocus::latest() { return latestFocus; }

KeyboardFocus::KeyboardFocus(Runtime& rt) : rt_(rt) {
  latestFocus = this;
  overlay_ = rt_.system<OverlayLayer>().add([this](OverlayPainter& p) {
    if (focused_.empty()) return;
    Object* o = rt_.find(focused_);
    Rect r;
    if (!o || !o->activeInHierarchy() || !screenRect(*o, r)) return;
    // The ring is at least 3 pixels thick: a screen 600 high gives 2.4, raised to 3, and one 1000
    // high gives 4. With 4, a button from x 100 to 150 gets bars running from 92 to 158.
    const float w = std::max(3.0f, p.screenSize().y * 0.004f), gap = w;
    const Color ring(1.0f, 0.85f, 0.2f, 1.0f);
    const float x0 = r.x - gap - w, y0 = r.y - gap - w, x1 = r.x + r.width + gap, y1 = r.y + r.height + gap;
    p.rect({x0, y0, x1 - x0 + w, w}, ring);
    p.rect({x0, y1, x1 - x0 + w, w}, ring);
    p.rect({x0, y0, w, y1 - y0 + w}, ring);
    p.rect({x1, y0, w, y1 - y0 + w}, ring);
  });
}

KeyboardFocus::~KeyboardFocus() {
  // A newer focus may have taken over the pointer, so it is cleared only while it still names this
  // one.
  if (latestFocus == this) latestFocus = nullptr;
  rt_.system<OverlayLayer>().remove(overlay_);
}

std::vector<std::string> KeyboardFocus::reachable() const {
  std::vector<std::string> paths;
  for (const Reachable& r : buttonsInReadingOrder(rt_)) paths.push_back(r.path);
  return paths;
}

bool KeyboardFocus::key(FocusKey k) {
  const std::vector<Reachable> buttons = buttonsInReadingOrder(rt_);
  auto at = std::find_if(buttons.begin(), buttons.end(), [&](const Reachable& r) { return r.path == focused_; });
  if (k == FocusKey::Press) {
    if (at == buttons.end()) return false;
    rt_.input().queue({PointerEvent::Kind::Down, at->centre});
    rt_.input().queue({PointerEvent::Kind::Up, at->centre});
    return true;
  }
  if (buttons.empty()) {
    focused_.clear();
    return false;
  }
  const long n = static_cast<long>(buttons.size());
  // With three buttons, Previous from index 0 gives -1, which the next line turns into 2, and Next
  // from 2 gives 3, which becomes 0.
  long i = at == buttons.end() ? (k == FocusKey::Next ? 0 : n - 1) : (at - buttons.begin()) + (k == FocusKey::Next ? 1 : -1);
  i = (i % n + n) % n;  // round the screen
  focused_ = buttons[static_cast<size_t>(i)].path;
  return true;
}

}  // namespace engine
