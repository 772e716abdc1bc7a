/*
 * Gives the reserved-area system a callback that reads the card's screen rectangle when asked, not
 * one fixed at start, and withdraws it on destruction.
 */
#include "ui/tutorial_card_area.h"

#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/reserved_areas.h"
#include "state/constantss.h"

void TutorialCardArea::onStart() {
  if (prefs().getInt(Constantss::kModeNo) != 0 || prefs().getInt(Constantss::kLevel1) != 0) return;
  // The callback outlives this call, so it holds a Ref and yields no area once behaviour or card
  // is gone.
  runtime().system<engine::ReservedAreas>().set(kTutorialCardArea, [self = engine::Ref<TutorialCardArea>(this)](engine::Vec2) -> std::optional<engine::Rect> {
    const TutorialCardArea* area = self.get();
    const engine::Object* shown = area ? area->card.get() : nullptr;
    const auto* rect = shown ? shown->get<engine::RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    return rect->screenRect();
  });
  published_ = true;
}

void TutorialCardArea::onDestroy() {
  // False where onStart returned early, so only an area this instance set is removed.
  if (published_)
    if (auto* areas = runtime().findSystem<engine::ReservedAreas>()) areas->remove(kTutorialCardArea);
}

void registerTutorialCardArea(engine::TypeRegistry& registry) {
  registry.add<TutorialCardArea>("TutorialCardArea").field("card", &TutorialCardArea::card);
}
