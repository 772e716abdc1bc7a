/*
 * Flattens the UI object trees into one ordered draw list and hit tests that same list from its
 * end, so later items are hit first. Pointer events run through press, drag and release: a press
 * may arm a button and note a scroll view, and once that view starts to drag, the button is let go
 * without a click. The late step compares the screen rectangles of the registered triggers and
 * notifies the pairs that did not overlap at the previous check.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/trigger2d.h"

namespace engine {

namespace {

// The nearest active, enabled behaviour of type T at or above o.
template <class T>
T* nearestLive(Object* o) {
  for (; o; o = o->parent())
    for (T* t : o->getAll<T>())
      if (t->activeAndEnabled()) return t;
  return nullptr;
}

Button* pressableButton(Object* hit) {
  Button* b = nearestLive<Button>(hit);
  return b && b->interactable ? b : nullptr;
}

// Packs the index into the high half and the generation into the low half, so index 3 with
// generation 2 gives 0x300000002, and two handles that share an index but not a generation get
// different keys.
uint64_t keyOf(const Tracked& t) {
  HandleTable::Id id = t.handleId();
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// Puts the smaller key first, so a pair has one key whichever trigger comes first.
std::pair<uint64_t, uint64_t> pairKey(uint64_t a, uint64_t b) { return a < b ? std::pair{a, b} : std::pair{b, a}; }

}  // namespace

// ---- draw order and hit testing

void UiSystem::collect(Object& o, Canvas* canvas, const Rect& parentRect, std::optional<Rect> clip) {
  if (!o.activeInHierarchy()) return;
  Rect own = parentRect;
  Rect drawn;
  bool laidOut = false, backdrop = false;
  if (Canvas* c = o.get<Canvas>()) {
    if (!c->enabled()) return;  // a disabled canvas hides everything under it
    canvas = c;
    own = c->rect();
    drawn = c->backdrop();
    // A nested canvas starts unclipped, even inside scrolled content.
    clip.reset();
    laidOut = backdrop = true;
  } else if (RectTransform* rt = o.get<RectTransform>()) {
    own = rt->rectIn(parentRect);
    laidOut = true;
  }
  // Matches content registered by a scroll view further up. Nested clips narrow: an outer one from
  // y 50 to 200 and a viewport from 0 to 100 leave 50 to 100.
  for (const PendingClip& p : pendingClips_)
    if (p.content == &o) clip = clip ? clip->intersection(p.viewport) : p.viewport;

  if (canvas && laidOut)
    for (Graphic* g : o.getAll<Graphic>())
      if (g->activeAndEnabled()) drawList_.push_back({g, canvas, backdrop ? drawn : own, clip});

  // Clips pushed below hold for this object's children only; cutting the list back afterwards
  // keeps them from its siblings.
  size_t pendingBefore = pendingClips_.size();
  if (canvas)
    for (ScrollView* sv : o.getAll<ScrollView>())
      if (sv->activeAndEnabled() && sv->content) pendingClips_.push_back({&sv->content->object(), sv->viewportRect()});
  for (size_t i = 0; i < o.childCount(); ++i) collect(o.child(i), canvas, own, clip);
  pendingClips_.resize(pendingBefore);
}

// Rebuilds the member list on each call, including those from hitTest, so a reference kept from an
// earlier call sees the new contents.
const std::vector<UiDrawItem>& UiSystem::drawList() {
  drawList_.clear();
  pendingClips_.clear();
  for (Scene* s : {runtime_.currentScene(), &runtime_.survivors()}) {
    if (!s) continue;
    for (size_t i = 0; i < s->roots().size(); ++i) collect(*s->roots()[i], nullptr, Rect{}, std::nullopt);
  }
  // The stable sort keeps the tree order, parents before children, among canvases of equal
  // sortOrder.
  std::stable_sort(drawList_.begin(), drawList_.end(),
                   [](const UiDrawItem& a, const UiDrawItem& b) { return a.canvas->sortOrder < b.canvas->sortOrder; });
  return drawList_;
}

Object* UiSystem::hitTest(Vec2 screen) {
  const std::vector<UiDrawItem>& items = drawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget) continue;
    Vec2 p = it->canvas->screenToCanvas(screen);
    if (it->rect.contains(p) && (!it->clip || it->clip->contains(p))) return &it->graphic->object();
  }
  return nullptr;
}

// ---- pointer handling

void UiSystem::onInput(Runtime& rt) {
  for (const PointerEvent& e : rt.input().events()) {
    switch (e.kind) {
      case PointerEvent::Kind::Down: pointerDown(e.position); break;
      case PointerEvent::Kind::Move: pointerMove(e.position); break;
      case PointerEvent::Kind::Up:
        // Moves first, so a release far from the press can still start the drag and drop the
        // button before the click is decided.
        pointerMove(e.position);
        pointerUp(e.position);
        break;
      case PointerEvent::Kind::Scroll: scrollAt(e.position, e.scroll); break;
      case PointerEvent::Kind::Cancel: pointerCancel(); break;
    }
  }
}

void UiSystem::cancelPress() {
  if (Button* b = pressed_.get()) b->pressed_ = false;
  pressed_.reset();
}

void UiSystem::pointerDown(Vec2 screen) {
  cancelPress();
  Object* hit = hitTest(screen);
  if (Button* b = pressableButton(hit)) {
    b->pressed_ = true;
    pressed_ = b;
  }
  ScrollView* view = nearestLive<ScrollView>(hit);
  dragView_ = view && view->vertical ? view : nullptr;
  downScreen_ = screen;
}

void UiSystem::pointerMove(Vec2 screen) {
  ScrollView* view = dragView_.get();
  if (!view || !view->activeAndEnabled()) return;
  Canvas* canvas = view->object().getInParents<Canvas>();
  if (!canvas) return;
  if (!view->dragging()) {
    if (glm::distance(screen, downScreen_) <= kDragThreshold) return;
    cancelPress();
    // Starts from the point of the press, not the current one, so the distance covered before the
    // threshold still counts.
    view->beginDrag(canvas->screenToCanvas(downScreen_));
  }
  view->dragTo(canvas->screenToCanvas(screen));
}

void UiSystem::scrollAt(Vec2 screen, float notches) {
  ScrollView* view = nearestLive<ScrollView>(hitTest(screen));
  if (!view || !view->vertical || view->dragging()) return;
  view->scrollBy(notches * kWheelStep);
}

void UiSystem::pointerCancel() {
  if (ScrollView* view = dragView_.get()) view->endDrag();
  dragView_.reset();
  cancelPress();
}

void UiSystem::pointerUp(Vec2 screen) {
  Button* b = pressed_.get();
  // Read before pointerCancel, which clears pressed_ and the button's own flag. The click then
  // needs the release to hit the same button again.
  bool wasPressed = b && b->pressed_;
  pointerCancel();
  if (wasPressed && pressableButton(hitTest(screen)) == b) b->click();
}

// ---- 2D triggers

void UiSystem::addTrigger(Trigger2D& t) {
  if (std::find(triggers_.begin(), triggers_.end(), &t) == triggers_.end()) triggers_.emplace_back(&t);
}

void UiSystem::removeTrigger(Trigger2D& t) {
  uint64_t k = keyOf(t);
  triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), &t), triggers_.end());
  for (auto it = overlapping_.begin(); it != overlapping_.end();)
    it = (it->first == k || it->second == k) ? overlapping_.erase(it) : std::next(it);
}

void UiSystem::onLate(Runtime&) { checkTriggers(); }

void UiSystem::checkTriggers() {
  // With dead references gone, the loop below can use each trigger without a null check.
  triggers_.erase(std::remove_if(triggers_.begin(), triggers_.end(), [](const Ref<Trigger2D>& r) { return !r; }), triggers_.end());
  struct Entry {
    Trigger2D* trigger;
    uint64_t key;
    Rect screen;
  };
  std::vector<Entry> entries;
  for (const Ref<Trigger2D>& r : triggers_) {
    Trigger2D* t = r.get();
    RectTransform* rt = t->object().get<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!t->activeAndEnabled() || !canvas) continue;
    entries.push_back({t, keyOf(*t), canvas->rectToScreen(rt->rect())});
  }

  std::set<std::pair<uint64_t, uint64_t>> now;
  std::vector<std::pair<Ref<Trigger2D>, Ref<Trigger2D>>> entering;
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const Entry& a = entries[i];
      const Entry& b = entries[j];
      if (&a.trigger->object() == &b.trigger->object() || !a.screen.overlaps(b.screen)) continue;
      auto k = pairKey(a.key, b.key);
      now.insert(k);
      // Pairs missing from the last check count as new. Those absent from now drop out when it
      // replaces overlapping_, so they notify again later.
      if (!overlapping_.count(k)) entering.emplace_back(a.trigger, b.trigger);
    }
  // Recorded before the calls: a trigger they switch off removes its pairs again.
  overlapping_ = std::move(now);

  auto tell = [this](Object& self, Object& other) {
    // Index loop: a call may add behaviours to the object.
    const size_t n = self.behaviours().size();
    // The first bound leaves out behaviours added during the calls, the second stops if the list
    // shrinks.
    for (size_t i = 0; i < n && i < self.behaviours().size(); ++i) {
      Behaviour* b = self.behaviours()[i].get();
      runtime_.guard(b, "trigger 2D enter", [&] { b->onTrigger2DEnter(other); });
    }
  };
  for (auto& [ra, rb] : entering) {
    Trigger2D* a = ra.get();
    Trigger2D* b = rb.get();
    // An earlier call may have destroyed a trigger or switched it off, hence the fresh lookup
    // through the Ref.
    if (!a || !b || !a->activeAndEnabled() || !b->activeAndEnabled()) continue;
    tell(a->object(), b->object());
    if (a->activeAndEnabled() && b->activeAndEnabled()) tell(b->object(), a->object());
  }
}

}  // namespace engine
