#pragma once
// `LoadInterstitial`: requests an interstitial when its object is deactivated.
// Created: takes the MediationHandler attached to its own scene object (none when that object
//   carries no ad manager: then it never does anything).
// Deactivated, with that manager present, the device online and ads on: LoadInterstitial.
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class LoadInterstitial : public engine::Behaviour {
 public:
  /// The ad manager on this object, taken at creation; unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onCreate() override;
  void onDeactivate() override;

 private:
  engine::Ref<MediationHandler> mediation_;
};

void registerLoadInterstitial(engine::TypeRegistry& registry);
