#pragma once
// The ad SDK a runtime uses. The executable (or a test) installs one; game code asks for it:
//
//   if (sdk::ads::MobileAds* ads = sdk::ads::installed(runtime())) ads->initialize(...);
//
// With none installed the game runs without ads. The installed SDK lives as long as the runtime's
// subsystems (it is released before the main-thread queue), and may take a part in each frame.
#include <functional>
#include <memory>

#include "engine/runtime.h"
#include "sdk/ads/mobile_ads.h"

namespace sdk::ads {

class AdsService final : public engine::FrameSystem {
 public:
  explicit AdsService(engine::Runtime&) {}
  ~AdsService() override { sdk_.reset(); }

  /// Installs sdk (replacing one installed before). `lateEachFrame`, when given, runs on the main
  /// thread late in every frame (a sandbox's clock).
  void install(std::shared_ptr<MobileAds> sdk, std::function<void(engine::Runtime&)> lateEachFrame = {}) {
    late_ = std::move(lateEachFrame);
    sdk_ = std::move(sdk);
  }
  MobileAds* get() const { return sdk_.get(); }
  const std::shared_ptr<MobileAds>& shared() const { return sdk_; }

  void onLate(engine::Runtime& rt) override {
    if (late_) late_(rt);
  }

 private:
  std::shared_ptr<MobileAds> sdk_;
  std::function<void(engine::Runtime&)> late_;
};

/// The SDK installed in rt, or null.
inline MobileAds* installed(engine::Runtime& rt) {
  AdsService* s = rt.findSystem<AdsService>();
  return s ? s->get() : nullptr;
}

}  // namespace sdk::ads
