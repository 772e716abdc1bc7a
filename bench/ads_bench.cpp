// Advertising placements: the cost of a frame while a loading countdown panel is open (target:
// at most 20 us per frame), next to the same frame with the panel closed.
#include <benchmark/benchmark.h>

#include "ads/interstitial_matching.h"
#include "ads/loading_delay.h"
#include "ads/mediation_handler.h"
#include "ads/rewarded_loading_ads.h"
#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/harness.h"
#include "engine/scene_loader.h"
#include "engine/ui/ui.h"
#include "ui/rewarded_video_adz.h"

namespace {

// An ad manager that answers "nothing ready" and does nothing.
class IdleMediation : public MediationHandler {
 public:
  bool IsRewardedAdReady() override { return false; }
  bool IsMediumBannerReady() override { return false; }
  bool IsSmallBannerReady() override { return false; }
  bool IsInterstitialAdReady() override { return false; }
  void LoadSmallBanner() override {}
  void LoadMediumBanner() override {}
  void LoadInterstitial() override {}
  void LoadRewardedVideo() override {}
  void ShowInterstitial() override {}
  void ShowSmallBanner(AdPosition) override {}
  void ShowMediumBanner(AdPosition) override {}
  void HideSmallBannerEvent() override {}
  void HideMediumBannerEvent() override {}
  void ShowRewardedVideo(RewardUserDelegate) override {}
};

// A loading panel as the screens carry it: a canvas, the panel's image, a bar with fill and
// handle, a percent label; the countdown behaviour of type `type` on the panel.
struct LoadingScreen {
  engine::Harness h;
  engine::Object* panel = nullptr;

  explicit LoadingScreen(const std::string& type) {
    app::registerAllTypes();
    h.device().overrideReachability(engine::Reachability::Carrier);
    engine::Scene& scene = h.runtime().newScene("loading");
    scene.create("AdManager").add<IdleMediation>();
    scene.create("Rewards").add<RewardedVideoAdz>();
    std::string label = type == "LoadingDelay" ? "loadingText" : "loadingTxt";
    // So slow that the bar never fills while the benchmark runs: every frame is a countdown step.
    std::string json = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": ")" + type + R"(", "SliderBar": "/Canvas/Panel/Bar", ")" + label +
                       R"(": "/Canvas/Panel/Label", "Loading_Time": 0.000001}],
       "children": [
        {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider", "fillRect": "/Canvas/Panel/Bar/Fill",
                                       "handleRect": "/Canvas/Panel/Bar/Handle"}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                      {"name": "Handle", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "0%"}]}]}]})";
    engine::SceneLoader loader(h.runtime());
    engine::Object& canvas = loader.instantiateJson(engine::parseJsonText(json, "bench"), "bench", scene);
    panel = canvas.find("Panel");
    h.stepFrames(2);
  }
};

void BM_FrameWithCountdownOpen(benchmark::State& state, const char* type) {
  LoadingScreen screen(type);
  screen.panel->setActive(true);
  for (auto _ : state) screen.h.stepFrames(1);
  if (!screen.panel->activeSelf()) state.SkipWithError("the panel closed during the run");
  if (!screen.h.console().lines().empty()) state.SkipWithError("console lines were written during the run");
}
BENCHMARK_CAPTURE(BM_FrameWithCountdownOpen, LoadingDelay, "LoadingDelay");
BENCHMARK_CAPTURE(BM_FrameWithCountdownOpen, InterstitialMatching, "InterstitialMatching");
BENCHMARK_CAPTURE(BM_FrameWithCountdownOpen, RewardedLoadingAds, "RewardedLoadingAds");

void BM_FrameWithCountdownClosed(benchmark::State& state) {
  LoadingScreen screen("LoadingDelay");
  for (auto _ : state) screen.h.stepFrames(1);
}
BENCHMARK(BM_FrameWithCountdownClosed);

}  // namespace

BENCHMARK_MAIN();
