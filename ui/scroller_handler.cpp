/*
 * Turns the saved unlock index into a fixed scroll bar position on each activation.
 */
#include "ui/scroller_handler.h"

#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/ui/scrollbar.h"
#include "state/constantss.h"

bool scrollValueFor(int32_t unlockedIndex, float& value) {
  // The tests run in ascending order, so each upper bound starts where the previous one ended: 12
  // fails the first two and takes 0.32. Negative indexes also give 0.
  if (unlockedIndex <= 8)
    value = 0;
  else if (unlockedIndex == 9)
    value = 0.15f;
  else if (unlockedIndex <= 18)
    value = 0.32f;
  else if (unlockedIndex == 19)
    value = 0.5f;
  else if (unlockedIndex <= 28)
    value = 0.622f;
  else if (unlockedIndex == 29)
    value = 0.75f;
  else if (unlockedIndex <= 39)
    value = 0.922f;
  else
    return false;
  return true;
}

void ScrollerHandler::onActivate() {
  float value = 0;
  if (scrollValueFor(prefs().getInt(Constantss::kLevel1Unlocked), value)) scroller->setValue(value);
}

void registerScrollerHandler(engine::TypeRegistry& registry) {
  registry.add<ScrollerHandler>("ScrollerHandler").field("scroller", &ScrollerHandler::scroller);
}
