#pragma once
// `ShowMediumRectangle`: a medium rectangle at the bottom while its object is active.
// Created: finds the ad manager (once).
// Activated: with the manager present, the device online, ads on, a medium banner ready and
//   IsShowMedium set, ShowMediumBanner(Bottom). Nothing is requested when none is ready.
// Deactivated: with the manager present, HideMediumBannerEvent (also offline).
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class ShowMediumRectangle : public engine::Behaviour {
 public:
  /// Editor field: whether the rectangle is shown at all.
  bool IsShowMedium = false;

  /// The ad manager found at creation; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;

 private:
  engine::Ref<MediationHandler> mediation_;
};

/// Registers "ShowMediumRectangle" with its field "IsShowMedium".
void registerShowMediumRectangle(engine::TypeRegistry& registry);
