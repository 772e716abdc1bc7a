// Many sandbox events from several threads while scenes load and unload: every earned reward is
// paid exactly once, and work handed to the main thread is neither lost nor run twice. Also run
// under ThreadSanitizer (scripts/test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "admob_fixture.h"
#include "engine/runtime.h"

namespace adstest {
namespace {

struct Payee : engine::Behaviour {
  int paid = 0;
  void Pay() { ++paid; }
};

struct Ticker : engine::Behaviour {
  int updates = 0;
  void onUpdate() override { ++updates; }
};

TEST_F(AdmobTest, AdStressRewardsArePaidOnceWhileScenesComeAndGo) {
  sb::SandboxConfig c = config();
  c.initDelay = 0;
  c.latencyMin = 0;
  c.latencyMax = 0.03;
  c.rewardedVideoSeconds = 0.05;
  c.closeAfterSeconds = 0.02;
  c.showFailureRate = 0.1;
  c.workers = 4;
  start(c, sb::Delivery::Timed);
  h.runUntil([&] { return m->isAdmobInitialized; }, 2);
  ASSERT_TRUE(m->isAdmobInitialized);

  engine::Object& keeper = h.runtime().survivors().create("Keeper");
  Payee& payee = keeper.add<Payee>();

  // Threads of their own hand work to the main thread through the SDK's executor meanwhile.
  constexpr int kThreads = 3, kPosts = 2000;
  int executed = 0;  // main thread only
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  sdk::ads::MobileAds* ads = net.get();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kPosts; ++i) ads->mainThreadExecutor([&executed] { ++executed; });
    });
  go = true;

  int shows = 0;
  for (int frame = 0; frame < 900; ++frame) {
    if (m->IsRewardedAdReady()) {
      m->ShowRewardedVideo(RewardUserDelegate(payee, &Payee::Pay));
      ++shows;
    }
    m->LoadRewardedVideo();  // after a failed show nothing reloads by itself
    m->LoadInterstitial();
    m->LoadInterstitial();
    if (frame % 9 == 0) m->ShowInterstitial();
    m->ShowSmallBanner(frame % 2 ? AdPosition::Top : AdPosition::Bottom);
    if (frame % 5 == 0) m->ShowMediumBanner(AdPosition::Center);
    if (frame % 7 == 0) m->HideMediumBannerEvent();
    if (frame % 10 == 0) {
      m->LoadSmallBanner();
      m->LoadMediumBanner();
    }
    if (frame % 12 == 0) {
      // The scene goes; the manager and the payee survive, as they do in the game.
      engine::Scene& next = h.runtime().newScene("churn " + std::to_string(frame));
      for (int i = 0; i < 5; ++i) next.create("Object " + std::to_string(i)).add<Ticker>();
    }
    h.stepFrames(1);
  }
  for (std::thread& t : threads) t.join();
  // Let the last ad close and every delivery arrive.
  h.runUntil([&] { return !net->showingFullScreen() && net->pendingDeliveries() == 0; }, 10);
  h.stepFrames(3);

  EXPECT_GT(shows, 20) << net->shown(sb::Format::Rewarded) << " " << net->shown(sb::Format::Interstitial);
  EXPECT_GT(net->rewardsEarned(), 20) << net->shown(sb::Format::Rewarded) << " rewarded, " << net->shown(sb::Format::Interstitial) << " interstitials on screen";
  EXPECT_EQ(payee.paid, net->rewardsEarned());
  EXPECT_EQ(executed, kThreads * kPosts);
  EXPECT_TRUE(AdmobAdsManager::Instance);
}

}  // namespace
}  // namespace adstest
