#pragma once
// `Loading_withad`: a medium rectangle at the top while its object is active.
// Activated: finds the ad manager; with it present and the device online, ShowMediumBanner(Top).
// Deactivated: with the manager present and the device online, HideMediumBannerEvent.
// "RemoveAds" is not asked: the manager's own gates refuse the show when ads are off.
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class Loading_withad : public engine::Behaviour {
 public:
  /// The ad manager found at the last activation; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onActivate() override;
  void onDeactivate() override;

 private:
  engine::Ref<MediationHandler> mediation_;
};

void registerLoading_withad(engine::TypeRegistry& registry);
