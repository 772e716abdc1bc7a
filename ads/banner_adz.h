#pragma once
// `BannerAdz`: the small banner at the bottom while its object is active.
// Created: finds the ad manager (once).
// Activated, with the manager present: when the device is online, ads are on and a small banner
//   is ready, ShowSmallBanner(Bottom); otherwise, when ads are on and none is ready,
//   LoadSmallBanner (also offline: the manager's own gates decide).
// Deactivated: with the manager present, HideSmallBannerEvent.
// Without an ad manager it does nothing.
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class BannerAdz : public engine::Behaviour {
 public:
  /// The ad manager found at creation; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;

 private:
  engine::Ref<MediationHandler> mediation_;
};

void registerBannerAdz(engine::TypeRegistry& registry);
