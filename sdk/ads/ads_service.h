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

  /// Installs sdk (replacing one installed before). `eachFrame`, when given, runs on the main
  /// thread late in every frame, and in place of the frame while the SDK holds the focus (a
  /// sandbox's clock and its ad on screen). `holdsFocus`, when given, says whether a full-screen
  /// ad is in front of the game (the game then stands still, see engine::Runtime::step).
  void install(std::shared_ptr<MobileAds> sdk, std::function<void(engine::Runtime&)> eachFrame = {},
               std::function<bool()> holdsFocus = {}) {
    eachFrame_ = std::move(eachFrame);
    holdsFocus_ = std::move(holdsFocus);
    sdk_ = std::move(sdk);
  }
  MobileAds* get() const { return sdk_.get(); }
  const std::shared_ptr<MobileAds>& shared() const { return sdk_; }

  void onLate(engine::Runtime& rt) override {
    if (eachFrame_) eachFrame_(rt);
  }
  bool holdsFocus(const engine::Runtime&) const override { return holdsFocus_ && holdsFocus_(); }
  void onFocusHeld(engine::Runtime& rt) override {
    if (eachFrame_) eachFrame_(rt);
  }

 private:
  std::shared_ptr<MobileAds> sdk_;
  std::function<void(engine::Runtime&)> eachFrame_;
  std::function<bool()> holdsFocus_;
};

/// The SDK installed in rt, or null.
inline MobileAds* installed(engine::Runtime& rt) {
  AdsService* s = rt.findSystem<AdsService>();
  return s ? s->get() : nullptr;
}

}  // namespace sdk::ads
