// The ad manager and the sandbox ad network: what they add to an idle frame (target: at most
// 1 us), and how many frames a completion takes to reach the main thread (target: the next one).
#include <benchmark/benchmark.h>

#include "ads/admob_ads_manager.h"
#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/harness.h"
#include "engine/scene_loader.h"
#include "sdk/ads/sandbox/sandbox_ad_network.h"

namespace {

namespace sb = sdk::ads::sandbox;

sb::SandboxConfig benchConfig() {
  sb::SandboxConfig c;
  c.adapters = {{"bench.MobileAdsAdapter", true, "Ready", 1}, {"bench.OtherAdapter", false, "Off", 0}};
  for (int f = 0; f < sb::kFormatCount; ++f) c.units[static_cast<size_t>(f)] = {std::string("bench/") + sb::formatKey(static_cast<sb::Format>(f))};
  c.initDelay = 0;
  c.latencyMin = c.latencyMax = 0.05;
  return c;
}

// A scene with the manager on the sandbox, started: every start-up load has arrived, the small
// banner shows.
struct AdScene {
  engine::Harness h;
  std::shared_ptr<sb::SandboxAdNetwork> net;
  AdmobAdsManager* m = nullptr;

  explicit AdScene(bool withAds, sb::Delivery delivery = sb::Delivery::Timed) {
    app::registerAllTypes();
    h.device().overrideReachability(engine::Reachability::Carrier);
    h.device().overrideMemoryMB(4096);
    engine::Scene& scene = h.runtime().newScene("bench");
    if (withAds) {
      sb::SandboxOptions o;
      o.delivery = delivery;
      net = sb::SandboxAdNetwork::install(h.runtime(), benchConfig(), o);
      const std::string json = R"({"name": "AdManager", "components": [{"type": "AdmobAdsManager", "enableTestAds": true,
        "enableRewardedAds": true, "bannerPos": 1, "mediumBannerPos": 1, "TestAdmob_ID": {"ADMOB_BANNER_AD_ID": "bench/banner",
        "ADMOB_MEDIUMBANNER_AD_ID": "bench/mediumRectangle", "ADMOB_INTERTITIAL_AD_ID": "bench/interstitial",
        "ADMOB_REWARDED_AD_ID": "bench/rewarded", "ADMOB_AppOpen_AD_ID": "bench/appOpen"}}]})";
      engine::SceneLoader loader(h.runtime());
      m = loader.instantiateJson(engine::parseJsonText(json, "bench"), "bench", scene).get<AdmobAdsManager>();
    }
    h.stepFrames(2);
    if (withAds && delivery == sb::Delivery::Timed) {
      h.advance(1);
      m->ShowSmallBanner(AdPosition::Bottom);
      h.advance(1);
    }
  }
};

void BM_IdleFrame(benchmark::State& state) {
  const bool withAds = state.range(0) != 0;
  AdScene s(withAds);
  if (withAds && !(s.m->IsSmallBannerReady() && s.m->IsInterstitialAdReady() && s.m->IsRewardedAdReady()))
    state.SkipWithError("the start-up loads did not arrive");
  for (auto _ : state) s.h.stepFrames(1);
}
BENCHMARK(BM_IdleFrame)->ArgName("ads")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// A load completion released by the network, handled by the manager: counts the frames between.
void BM_CompletionToMainThread(benchmark::State& state) {
  AdScene s(true, sb::Delivery::Scripted);
  s.net->deliverAll();
  s.h.stepFrames(1);
  s.net->deliverAll();
  s.h.stepFrames(1);
  int frames = 0, rounds = 0;
  for (auto _ : state) {
    s.m->DestroyInterstitialAd();
    s.m->LoadInterstitial();
    s.net->deliverAll();  // released now, on the worker
    int n = 0;
    while (!s.m->IsInterstitialAdReady() && n < 10) {
      s.h.stepFrames(1);
      ++n;
    }
    frames += n;
    ++rounds;
  }
  state.counters["frames"] = rounds ? static_cast<double>(frames) / rounds : 0;
}
BENCHMARK(BM_CompletionToMainThread)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
