/*
 * Enrolls the trigger with UiSystem on activation; deactivation does nothing if no such system is
 * found.
 */
#include "engine/ui/trigger2d.h"

#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Trigger2D::onActivate() { runtime().system<UiSystem>().addTrigger(*this); }

void Trigger2D::onDeactivate() {
  if (UiSystem* ui = runtime().findSystem<UiSystem>()) ui->removeTrigger(*this);
}

}  // namespace engine
