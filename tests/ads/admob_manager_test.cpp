// The ad manager against the sandbox network: start-up and its gates, the singleton, banners and
// rectangles, and callbacks that arrive after the manager is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "admob_fixture.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/runtime.h"

namespace adstest {
namespace {

using sb::Format;

int requests(const sb::SandboxAdNetwork& n, Format f) { return n.requests(f); }

TEST_F(AdmobTest, StartUpLogsTheAdaptersAndLoadsInOrderOnceMobileAdsIsReady) {
  // start() runs only the frame that starts the SDK. Scripted delivery holds the completion back
  // until deliver(), so the checks up to there see a manager that has asked for initialization but
  // has no answer.
  start();
  EXPECT_EQ(h.device().sleepTimeout(), -1);
  EXPECT_EQ(MediationHandler::adsStatus, AdType::Ads);
  EXPECT_EQ(net->initializeCalls(), 1);
  EXPECT_FALSE(m->isAdmobInitialized);  // the completion has not arrived yet
  m->LoadInterstitial();
  EXPECT_EQ(requests(*net, Format::Interstitial), 0);
  lines();
  deliver();
  const Lines expected{
      "ZQ >> Admob:Initialized",
      "Admob_Initialized",
      "ZQ >> Adapter: Timed out not ready.Name=test.OtherAdapter",
      "Admob_Adapters_NotInitialized",
      "ZQ >> Adapter: test.MobileAdsAdapter is initialized.",
      "ZQ >> Admob consent is send",
      "ZQ >> Admob:rad:LoadRequest",
      "ZQ >> Admob:mediumBanner:LoadRequest",
      "ZQ >> Admob: AppOpen Ad : LoadRequest",
      "ZQ >> Admob: inter ad :LoadRequest",
  };
  Lines got = lines();
  // Has to be an ASSERT: with fewer than ten lines the iterator below would run past the end of
  // got. Only the first ten are compared, so lines that follow the start-up requests are left
  // open.
  ASSERT_GE(got.size(), expected.size());
  EXPECT_EQ(Lines(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_TRUE(m->isAdmobInitialized && m->isAdmobBannerInitialized);
  EXPECT_TRUE(m->IsRewardedAdReady() && m->IsInterstitialAdReady() && m->IsMediumBannerReady() && m->IsAppOpenAdAvailable());
  EXPECT_FALSE(m->IsSmallBannerReady());  // requested by the first show only
  EXPECT_EQ(requests(*net, Format::Banner), 0);
  // The loaded medium banner stays hidden.
  ASSERT_EQ(net->banners().size(), 1u);
  EXPECT_FALSE(net->banners()[0].visible);
}

TEST_F(AdmobTest, StartUpLoadsFollowMemoryRemoveAdsAndReachability) {
  struct Case {
    const char* name;
    int memoryMB;
    std::optional<int> removeAds;
    bool online;
    int banner, rewarded, interstitial, appOpen;  // requests after start-up
  };
  // The memory limit is strict: 1024 MB gives 0 for banner and app-open ad but still 1 for
  // rewarded and interstitial, while 1025 MB gives 1 for all four. The banner column counts the
  // medium rectangle.
  const Case cases[] = {
      {"everything", 2048, std::nullopt, true, 1, 1, 1, 1},
      {"exactly 1024 MB: no banner, no app-open ad", 1024, std::nullopt, true, 0, 1, 1, 0},
      {"1025 MB", 1025, std::nullopt, true, 1, 1, 1, 1},
      {"RemoveAds 1: rewarded only", 2048, 1, true, 0, 1, 0, 0},
      {"RemoveAds 2 counts as on", 2048, 2, true, 1, 1, 1, 1},
      {"offline: nothing", 2048, std::nullopt, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest makes its own SetUp and TearDown calls around the whole test, so SetUp runs twice
    // in a row before the first case and TearDown twice after the last. Both have to bear that.
    SetUp();
    h.device().overrideMemoryMB(c.memoryMB);
    // Makes nullopt mean an absent key, whatever an earlier case wrote. Device, preference and
    // reachability are all set before ready(), because the start-up loads depend on them.
    h.prefs().deleteKey("RemoveAds");
    if (c.removeAds) h.prefs().setInt("RemoveAds", *c.removeAds);
    setOnline(c.online);
    ready();
    EXPECT_EQ(MediationHandler::adsStatus, c.memoryMB > 1024 ? AdType::Ads : AdType::NoAds);
    EXPECT_EQ(requests(*net, Format::MediumRectangle), c.banner);
    EXPECT_EQ(requests(*net, Format::Rewarded), c.rewarded);
    EXPECT_EQ(requests(*net, Format::Interstitial), c.interstitial);
    EXPECT_EQ(requests(*net, Format::AppOpen), c.appOpen);
    // Later requests from the screens pass the same gates.
    setOnline(true);
    m->ShowSmallBanner(AdPosition::Bottom);
    // An unset RemoveAds passes, since an empty optional differs from 1. So 1024 MB and RemoveAds
    // 1 give 0, while RemoveAds 2 gives 1, and so does the offline case, now that the device is
    // online again.
    EXPECT_EQ(requests(*net, Format::Banner), c.memoryMB > 1024 && c.removeAds != 1 ? 1 : 0);
    // A manager that finds an earlier one in place removes its own object (see
    // ASecondManagerRemovesItsOwnObjectAndLeavesTheFirstAlone), so this one goes, with a frame to
    // do it in, before the next case adds another.
    h.runtime().destroy(m->object());
    h.stepFrames(1);
    TearDown();
  }
}

TEST_F(AdmobTest, WithoutAMobileAdsAdapterEveryFormatStaysBlocked) {
  sb::SandboxConfig c = config();
  // Both adapters report ready, so it is their names that keep the manager blocked.
  // "test.Mobileads" differs from the accepted "test.MobileAdsAdapter" in the case of one letter
  // and in the missing suffix.
  c.adapters = {{"test.PartnerAdapter", true, "Ready", 1}, {"test.Mobileads", true, "Ready", 1}};
  ready(c);
  EXPECT_FALSE(m->isAdmobInitialized);
  lines();
  m->LoadSmallBanner();
  m->LoadMediumBanner();
  m->LoadInterstitial();
  m->LoadRewardedVideo();
  m->LoadAppOpenAd();
  m->ShowSmallBanner(AdPosition::Top);
  m->ShowMediumBanner(AdPosition::Top);
  m->ShowInterstitial();
  m->ShowAppOpenAd();
  int called = 0;
  // A local struct cannot use the test's local variables, so the counter is reached through a
  // pointer.
  struct Screen : engine::Behaviour {
    int* n = nullptr;
    void Pay() { ++*n; }
  };
  Screen& s = scene->create("Screen").add<Screen>();
  s.n = &called;
  m->ShowRewardedVideo(RewardUserDelegate(s, &Screen::Pay));
  // Gives anything queued by the calls above its chance to arrive; without it the checks for
  // silence would prove less.
  deliver();
  for (int f = 0; f < sb::kFormatCount; ++f) EXPECT_EQ(net->requests(static_cast<Format>(f)), 0);
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(called, 0);
}

TEST_F(AdmobTest, ASecondManagerRemovesItsOwnObjectAndLeavesTheFirstAlone) {
  ready();
  m->ShowSmallBanner(AdPosition::Bottom);
  deliver();
  ASSERT_TRUE(m->IsSmallBannerReady());
  // Refs turn false once their object is destroyed, which a plain pointer or the reference
  // `second` cannot show.
  engine::Ref<AdmobAdsManager> first(m);
  scene = &h.runtime().newScene("later scene");  // the first manager survives, its scene goes
  AdmobAdsManager& second = addManager();
  engine::Ref<AdmobAdsManager> secondRef(&second);
  // Screens of the later scene that look for an ad manager at once find the one that stays.
  EXPECT_EQ(h.runtime().findObjectOfType<MediationHandler>(), first.get());
  // addManager() ran no frame, so the lookup above was made before the second manager had one. Its
  // object is gone only after these.
  h.stepFrames(2);
  EXPECT_FALSE(secondRef);
  ASSERT_TRUE(first);
  EXPECT_EQ(AdmobAdsManager::Instance.get(), first.get());
  EXPECT_EQ(net->initializeCalls(), 1);
  EXPECT_TRUE(first->IsSmallBannerReady());
  // The rectangle from start-up and the small banner: the second manager added no view of its own.
  EXPECT_EQ(net->banners().size(), 2u);
}

TEST_F(AdmobTest, FirstSmallBannerShowRequestsOneAndLaterShowsReuseTheView) {
  ready();
  lines();
  m->ShowSmallBanner(AdPosition::Bottom);
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:smallBanner:ShowCall", "ZQ >> Admob:smallBanner: No Ad Loaded", "ZQ >> Admob:smallBanner:LoadRequest"}));
  EXPECT_EQ(MediationHandler::smallBannerStatus, AdLoadingStatus::Loading);
  // While the load is out: the existing view is hidden, shown and moved; no second request.
  m->ShowSmallBanner(AdPosition::TopLeft);
  m->LoadSmallBanner();
  // All three lines come from the show; the direct load returns without writing any while the
  // status is Loading.
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:smallBanner:ShowCall", "ZQ >> Admob:smallBanner:Hide Previous", "ZQ >> Admob:smallBanner:WillDisplay"}));
  EXPECT_EQ(requests(*net, Format::Banner), 1);
  deliver();
  EXPECT_TRUE(m->IsSmallBannerReady());
  EXPECT_EQ(MediationHandler::smallBannerStatus, AdLoadingStatus::Loaded);
  const Lines loaded = lines();
  EXPECT_EQ(loaded, (Lines{"ZQ >> Admob:smallBanner:Loaded.", "ZQ >> Admob:smallBanner:Displayed",
                           "ZQ >> Admob:smallBanner:Displayed recorded an impression", "Banner ad received a paid event. (currency: USD, value: 400"}));
  // The rectangle's view is in the same list, so the small banner is picked by unit id, and
  // `found` keeps the loop from passing when nothing matches. TopLeft is the position of the
  // second show, made before the ad arrived.
  bool found = false;
  for (const sb::BannerState& b : net->banners())
    if (b.unitId == "test/banner") {
      found = true;
      EXPECT_EQ(b.position, sdk::ads::AdPosition::TopLeft);
      EXPECT_TRUE(b.visible);
      EXPECT_EQ(b.size, sdk::ads::AdSize::banner());
    }
  EXPECT_TRUE(found);
}

TEST_F(AdmobTest, AFailedSmallBannerViewIsShownAgainWithoutANewRequest) {
  sb::SandboxConfig c = config();
  c.fill[static_cast<size_t>(Format::Banner)] = 0;
  ready(c);
  m->ShowSmallBanner(AdPosition::Bottom);
  deliver();
  EXPECT_EQ(MediationHandler::smallBannerStatus, AdLoadingStatus::NoInventory);
  EXPECT_FALSE(m->IsSmallBannerReady());
  lines();
  m->ShowSmallBanner(AdPosition::Bottom);
  // The same lines as for a view that is still loading: a show goes by whether a view exists, not
  // by whether it holds an ad.
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:smallBanner:ShowCall", "ZQ >> Admob:smallBanner:Hide Previous", "ZQ >> Admob:smallBanner:WillDisplay"}));
  EXPECT_EQ(requests(*net, Format::Banner), 1);
  // Only a direct load replaces the failed view.
  m->LoadSmallBanner();
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:smallBanner:LoadRequest", "ZQ >> Admob:smallBanner : Destroyed"}));
  EXPECT_EQ(requests(*net, Format::Banner), 2);
}

TEST_F(AdmobTest, EachBannerReportsUnderItsOwnNameAndState) {
  // The rectangle loads at start-up, the small banner at its first show; they share handlers.
  sb::SandboxConfig c = config();
  // Opposite results for the two banners, so that a shared handler writing to the wrong one's
  // status or flag is noticed.
  c.fill[static_cast<size_t>(Format::Banner)] = 0;
  start(c);
  lines();
  deliver();
  const Lines startUp = lines();
  // Searched for, not compared by place, because completions of other formats arrive in the same
  // delivery.
  EXPECT_NE(std::find(startUp.begin(), startUp.end(), "ZQ >> Admob:mediumBanner:Loaded."), startUp.end());
  EXPECT_EQ(MediationHandler::mediumBannerStatus, AdLoadingStatus::Loaded);
  EXPECT_TRUE(AdmobAdsManager::isMediumBannerLoaded);
  EXPECT_EQ(MediationHandler::smallBannerStatus, AdLoadingStatus::NotLoaded);
  m->ShowSmallBanner(AdPosition::Bottom);
  lines();
  deliver();
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:smallBanner:NoInventory :: No fill."}));
  EXPECT_EQ(MediationHandler::smallBannerStatus, AdLoadingStatus::NoInventory);
  EXPECT_EQ(MediationHandler::mediumBannerStatus, AdLoadingStatus::Loaded);
  EXPECT_TRUE(AdmobAdsManager::isMediumBannerLoaded);
}

TEST_F(AdmobTest, MediumBannerGoesToItsOwnPlaceAndSwapsWithTheSmallBanner) {
  ready();
  m->ShowSmallBanner(AdPosition::Bottom);
  deliver();
  lines();
  m->ShowMediumBanner(AdPosition::Center);
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:MediumBanner:ShowCall", "ZQ >> Admob:MediumBanner:WillDisplay", "ZQ >> Admob:smallBanner:Hide"}));
  // Returns a copy of the state at the time of the call, so it is called again after each step.
  // ADD_FAILURE does not leave the lambda, unlike an ASSERT, which would need a void function;
  // hence the empty state at the end.
  auto find = [&](const std::string& unit) {
    for (const sb::BannerState& b : net->banners())
      if (b.unitId == unit) return b;
    ADD_FAILURE() << unit;
    return sb::BannerState{};
  };
  EXPECT_EQ(find("test/mediumRectangle").position, sdk::ads::AdPosition::BottomLeft);  // mediumBannerPos, not Center
  EXPECT_TRUE(find("test/mediumRectangle").visible);
  EXPECT_FALSE(find("test/banner").visible);
  // Hiding the rectangle brings the small banner back through a full show, at the position last
  // asked for (Bottom), as no position is passed here.
  m->HideMediumBannerEvent();
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:mediumbanner:Hide", "ZQ >> Admob:smallBanner:ShowCall", "ZQ >> Admob:smallBanner:Hide Previous",
                            "ZQ >> Admob:smallBanner:WillDisplay"}));
  EXPECT_FALSE(find("test/mediumRectangle").visible);
  EXPECT_TRUE(find("test/banner").visible);
  EXPECT_EQ(find("test/banner").position, sdk::ads::AdPosition::Bottom);
}

TEST_F(AdmobTest, HidingAMediumBannerThatDoesNotExistChangesNothing) {
  h.device().overrideMemoryMB(4096);
  h.prefs().setInt("RemoveAds", 1);  // no medium banner at start-up
  ready();
  m->ShowSmallBanner(AdPosition::Bottom);  // blocked by RemoveAds too
  // The preference is read at each show, so the change counts without a restart. The rectangle was
  // skipped at start-up and still has no view.
  h.prefs().setInt("RemoveAds", 0);
  m->ShowSmallBanner(AdPosition::Bottom);
  deliver();
  // Hidden first, so that a swap back to the small banner, as in the test above, would show up as
  // a visible view.
  m->HideSmallBannerEvent();
  lines();
  m->HideMediumBannerEvent();
  EXPECT_EQ(lines(), Lines{});
  ASSERT_EQ(net->banners().size(), 1u);
  EXPECT_FALSE(net->banners()[0].visible);
}

TEST_F(AdmobTest, SmallMemoryShowsNoBannerAndWritesNothing) {
  h.device().overrideMemoryMB(1024);
  ready();
  lines();
  m->ShowSmallBanner(AdPosition::Bottom);
  m->ShowMediumBanner(AdPosition::Bottom);
  m->LoadSmallBanner();
  // Not even the ShowCall line: the memory gate comes before the first line a show writes.
  EXPECT_EQ(lines(), Lines{});
  EXPECT_TRUE(net->banners().empty());
}

TEST_F(AdmobTest, AdaptiveBannerSizeIsFullWidthForTheOrientation) {
  start(config(), sb::Delivery::Scripted, R"("_BannerSize": 3)");
  ASSERT_TRUE(m->bannerSize);
  EXPECT_EQ(m->bannerSize->kind, sdk::ads::AdSize::Kind::AnchoredAdaptive);
  EXPECT_EQ(m->bannerSize->width, sdk::ads::AdSize::kFullWidth);
}

TEST_F(AdmobTest, CallbacksForAManagerThatIsGoneDoNothing) {
  ready();
  m->ShowSmallBanner(AdPosition::Bottom);
  // ready() has already loaded an interstitial; dropping it lets the next load go out, so that it
  // is pending together with the small banner's.
  m->DestroyInterstitialAd();
  m->LoadInterstitial();
  EXPECT_GT(net->pendingDeliveries(), 0u);
  h.runtime().destroy(m->object());
  h.stepFrames(1);
  lines();
  // The status is static and outlives the manager, so a late callback could still change it. It is
  // copied after the destruction, which leaves only the delivery to make a difference.
  const auto statusBefore = MediationHandler::iAdStatus;
  deliver();
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(MediationHandler::iAdStatus, statusBefore);
  EXPECT_FALSE(AdmobAdsManager::isSmallBannerLoaded);
}

}  // namespace
}  // namespace adstest
