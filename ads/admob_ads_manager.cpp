/*
 * Sets the manager up and runs its two banner formats. onCreate settles the instance, memory gate,
 * identifiers and banner size; onStart then starts the SDK, and an adapter it reports ready goes
 * to MediationAdapterConsent, which raises the two ready flags that the banner show calls test
 * first. Both formats share one set of event handlers, told apart by a BannerSlot that points at
 * the status and loaded flag to write. Loading creates a view and showing works on that view, so a
 * show call that finds none turns into a load request.
 */
#include "ads/admob_ads_manager.h"

#include <exception>

#include "ads/ad_conditions.h"
#include "ads/ad_screen_areas.h"
#include "ads/admob_ga_helper.h"
#include "ads/logging.h"
#include "engine/device.h"
#include "engine/registry.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "sdk/ads/ads_service.h"
#include "sdk/analytics/studio.h"
#include "state/constantss.h"
#include "state/scene_index.h"

// Empty until the first onCreate, which is what lets that manager claim it.
engine::Ref<AdmobAdsManager> AdmobAdsManager::Instance;

namespace {

// Compared with a strict greater-than: a device reporting 1024 gets NoAds, one reporting 1025 gets
// Ads.
constexpr int kMemoryGateMB = 1024;
// The device's value for a screen that never sleeps.
constexpr int kNeverSleep = -1;

// Converts by number, so both enums must number their anchors alike: BottomRight is 5 here and has
// to be 5 there. Renumbering one of them would move banners without a compile error.
sdk::ads::AdPosition toSdk(AdPosition p) { return static_cast<sdk::ads::AdPosition>(static_cast<int>(p)); }

}  // namespace

// The small banner and the medium rectangle report through the same handlers; a slot names the
// one a view is for and the shared state it keeps.
struct AdmobAdsManager::BannerSlot {
  // The text fields view string literals, which last for the whole run, so a handler can still
  // read them long after registration.
  std::string_view lineName;   ///< in its console lines ("smallBanner")
  std::string_view operation;  ///< in error lines ("small banner")
  std::string_view paidMessage;
  const char* revenueFormat;  ///< its revenue rows' format ("banner")
  // A pointer rather than a copy: a handler that runs later must write the same variable the load
  // methods test before they send a request.
  AdLoadingStatus* status;
  bool* loaded;
};

// The values follow the member order of BannerSlot, so a reordered member needs both slots
// changed. Handlers keep the slot's address, which is why slots are static objects and not locals.
const AdmobAdsManager::BannerSlot AdmobAdsManager::kSmallBannerSlot{
    "smallBanner", "small banner", "Banner ad received a paid event.", "banner", &smallBannerStatus, &isSmallBannerLoaded};
const AdmobAdsManager::BannerSlot AdmobAdsManager::kMediumBannerSlot{
    "mediumBanner", "medium banner", "mediumBanner received a paid event.", "rectangle", &mediumBannerStatus, &isMediumBannerLoaded};

// ---- common

sdk::ads::MobileAds* AdmobAdsManager::sdk() const { return sdk::ads::installed(runtime()); }
bool AdmobAdsManager::online() const { return adsOnline(*this); }
// The leading :: picks the free function; without it the name would find this member, which takes
// no argument.
bool AdmobAdsManager::adsOn() const { return ::adsOn(*this); }

// Shared by the banner and full-screen formats. The amount goes into the row as the SDK delivered
// it, without conversion.
void AdmobAdsManager::paidLine(const std::string& message, const char* format, const sdk::ads::AdValue& value) {
  Logging::Log(console(), message + " (currency: " + value.currencyCode + ", value: " + std::to_string(value.value));
  // The studio's revenue row, with the level the ad was paid for in (the level scene's stored index).
  const engine::Scene* scene = runtime().currentScene();
  // With no current scene the payment counts as outside a level.
  const bool inLevel = scene && scene->buildIndex() == kLevelScene;
  // Read when the payment is reported, not when the ad was loaded; -1 marks a payment outside the
  // level scene.
  const int64_t level = inLevel ? runtime().prefs().getInt(Constantss::kLevel1) : -1;
  sdk::analytics::studio()->record(
      {"ad_revenue", {{"format", std::string(format)}, {"value_micros", value.value}, {"currency", value.currencyCode}, {"level", level}}});
}

// ---- creation and start-up

void AdmobAdsManager::onCreate() {
  device().setSleepTimeout(kNeverSleep);
  // An empty Instance, or one that already is this manager, takes the other branch. A copy still
  // runs the rest of onCreate, where it repeats the same memory test and writes the shared
  // adsStatus again.
  if (Instance && Instance.get() != this) {
    // Switched off at once as well: screens of this scene that look for an ad manager before the
    // end of the frame must find the one that stays, not this copy.
    object().setActive(false);
    runtime().destroy(object());
  } else {
    Instance = this;
    runtime().keepAcrossLoads(object());
    // Published here although adsStatus and bannerSize are set further down: the areas are
    // functions that read both when a screen asks, not now.
    reserveAdAreas(*this);
  }
  if (device().memoryMB() > kMemoryGateMB) {
    Logging::Log(console(), "ZQ >> System Memory is greater than 1024, Showing Ads");
    adsStatus = AdType::Ads;
  } else {
    Logging::Log(console(), "ZQ >> System Memory is less than or equal to 1024, Not Showing Ads");
    adsStatus = AdType::NoAds;
  }
  // The whole set is copied, so changing enableTestAds afterwards does not change the identifiers
  // in use.
  ADMOB_ID = enableTestAds ? TestAdmob_ID : AndroidAdmob_ID;
  switch (_BannerSize) {
    case BannerSize::Small: bannerSize = sdk::ads::AdSize::banner(); break;
    case BannerSize::Smart: bannerSize = sdk::ads::AdSize::smartBanner(); break;
    case BannerSize::LeaderBoard: bannerSize = sdk::ads::AdSize::leaderboard(); break;
    case BannerSize::Adaptive: {
      // A square screen counts as portrait: 1080 by 1920 and 1000 by 1000 give Portrait, 1920 by
      // 1080 gives Landscape. The size is taken once, so a later rotation does not change it.
      const engine::Vec2 screen = runtime().screenSize();
      const auto orientation = screen.y >= screen.x ? sdk::ads::ScreenOrientation::Portrait : sdk::ads::ScreenOrientation::Landscape;
      bannerSize = sdk::ads::AdSize::anchoredAdaptive(sdk::ads::AdSize::kFullWidth, orientation);
      break;
    }
    // bannerSize stays empty: LoadBannerAd then passes a default AdSize, and the reserved banner
    // area reports nothing.
    default: break;
  }
}

// Relies on onCreate having settled Instance, which tells the manager that stays from a copy.
void AdmobAdsManager::onStart() {
  // A copy that is on its way out does not start the SDK a second time.
  if (Instance.get() != this) return;
  Init();
}

void AdmobAdsManager::initAdmob() { Init(); }

// Until the SDK's answer reaches onInitialized the ready flags are false, and the load and show
// calls of both banners return without acting.
void AdmobAdsManager::Init() {
  AdmobGA_Helper::GA_Log(console(), AdmobGAEvents::Initializing);
  sdk::ads::MobileAds* ads = sdk();
  if (!ads) {
    // The ready flags then stay false, so later requests stop at their first test instead of
    // needing an SDK.
    console().warning("ads: no ad network is installed; no ad will load");
    return;
  }
  ads->initialize(onMainThread<sdk::ads::InitializationStatus>(
      "ad SDK initialized", [](AdmobAdsManager& m, const sdk::ads::InitializationStatus& s) { m.onInitialized(s); }));
}

void AdmobAdsManager::onInitialized(const sdk::ads::InitializationStatus& status) {
  Logging::Log(console(), "ZQ >> Admob:Initialized");
  AdmobGA_Helper::GA_Log(console(), AdmobGAEvents::Initialized);
  for (const auto& [className, adapter] : status.adapters) {
    // Any state other than NotReady is treated as ready. One adapter that is not ready does not
    // stop the others.
    if (adapter.initializationState == sdk::ads::AdapterState::NotReady) {
      Logging::Log(console(), "ZQ >> Adapter: " + adapter.description + " not ready.Name=" + className);
      AdmobGA_Helper::GA_Log(console(), AdmobGAEvents::AdaptersNotInitialized);
    } else {
      Logging::Log(console(), "ZQ >> Adapter: " + className + " is initialized.");
      MediationAdapterConsent(className);
    }
  }
}

// The match is case-sensitive and may sit anywhere in the name: "x.MobileAds" passes,
// "x.mobileads" does not. Other adapters are logged by the caller and start nothing.
void AdmobAdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
  if (AdapterClassname.find("MobileAds") == std::string::npos) return;
  Logging::Log(console(), "ZQ >> Admob consent is send");
  // Must be set before the loads below, since each of them returns at once while it is false.
  isAdmobInitialized = true;
  isAdmobBannerInitialized = true;
  // Stands outside the adsOn test, so rewarded videos still load when "RemoveAds" is 1.
  if (enableRewardedAds) LoadRewardedVideo();
  if (adsOn()) {
    // The small banner is not requested here; its first load comes when ShowSmallBanner finds no
    // view.
    LoadMediumBanner();
    LoadAppOpenAd();
    LoadInterstitial();
  }
}

// ---- small banner

bool AdmobAdsManager::IsSmallBannerReady() { return isSmallBannerLoaded; }
// Tells how the last finished load ended, not whether a view exists; IsMediumBannerAdAvailable
// answers that.
bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }

void AdmobAdsManager::LoadSmallBanner() {
  if (!isAdmobInitialized || IsSmallBannerReady()) return;
  // Loading blocks a second request, which would destroy the view still waiting for its ad.
  // NoInventory does not block, so a call after a failed load tries again.
  if (smallBannerStatus == AdLoadingStatus::Loading || adsStatus == AdType::NoAds) return;
  if (!online() || !adsOn()) return;
  Logging::Log(console(), "ZQ >> Admob:smallBanner:LoadRequest");
  // Written before the request goes out, so the handlers' Loaded or NoInventory is the later
  // write.
  smallBannerStatus = AdLoadingStatus::Loading;
  LoadBannerAd(ADMOB_ID.ADMOB_BANNER_AD_ID);
}

void AdmobAdsManager::LoadBannerAd(const std::string& ID) {
  if (banner) DestroyBannerAd();
  sdk::ads::MobileAds* ads = sdk();
  if (!ads) return;
  // Created at the editor's bannerPos; ShowSmallBanner moves it to the position its caller asks
  // for.
  banner = ads->createBannerView(ID, bannerSize.value_or(sdk::ads::AdSize{}), toSdk(bannerPos));
  // Attached before loadAd, so an event of this load cannot find its handler unset.
  registerBannerHandlers(*banner, kSmallBannerSlot);
  // No hide follows, unlike the medium rectangle: ShowSmallBanner may have asked for this load and
  // does not come back to show the view.
  banner->loadAd(CreateAdRequest());
}

// Fills the view's events from the slot alone, so a change here reaches both formats.
void AdmobAdsManager::registerBannerHandlers(sdk::ads::BannerView& view, const BannerSlot& slot) {
  const BannerSlot* b = &slot;
  // The helper is copied into the handlers, which outlive this function; it therefore holds the
  // slot pointer by value.
  auto line = [b](AdmobAdsManager& m, const std::string& what) {
    Logging::Log(m.console(), "ZQ >> Admob:" + std::string(b->lineName) + what);
  };
  // Builds the name used in error lines: "small banner" and "loaded" give "small banner loaded".
  auto operation = [b](const std::string& what) { return std::string(b->operation) + " " + what; };
  sdk::ads::BannerEvents& ev = view.events;
  ev.onAdLoaded = onMainThread<>(operation("loaded"), [b, line](AdmobAdsManager& m) {
    line(m, ":Loaded.");
    *b->status = AdLoadingStatus::Loaded;
    *b->loaded = true;
  });
  // Clears the loaded flag as well as the status, which reopens the load method's readiness test
  // for another try.
  ev.onAdLoadFailed = onMainThread<sdk::ads::AdError>(operation("load failed"), [b, line](AdmobAdsManager& m, const sdk::ads::AdError& e) {
    line(m, ":NoInventory :: " + e.message);
    *b->status = AdLoadingStatus::NoInventory;
    *b->loaded = false;
  });
  ev.onAdImpressionRecorded = onMainThread<>(operation("impression"), [line](AdmobAdsManager& m) {
    line(m, ":Displayed");
    line(m, ":Displayed recorded an impression");
  });
  ev.onAdClicked = onMainThread<>(operation("clicked"), [line](AdmobAdsManager& m) { line(m, " : Click."); });
  ev.onAdFullScreenContentOpened = onMainThread<>(operation("opened"), [line](AdmobAdsManager& m) { line(m, " : Opening."); });
  ev.onAdFullScreenContentClosed = onMainThread<>(operation("closed"), [line](AdmobAdsManager& m) { line(m, " : Closed."); });
  ev.onAdPaid = onMainThread<sdk::ads::AdValue>(
      operation("paid"), [b](AdmobAdsManager& m, const sdk::ads::AdValue& v) { m.paidLine(std::string(b->paidMessage), b->revenueFormat, v); });
}

void AdmobAdsManager::ShowSmallBanner(AdPosition position) {
  if (!isAdmobBannerInitialized || !isAdmobInitialized || adsStatus != AdType::Ads) return;
  try {
    // Asked again at each show, so a purchase or a lost connection since the load counts.
    if (!online() || !adsOn()) return;
    Logging::Log(console(), "ZQ >> Admob:smallBanner:ShowCall");
    if (banner) {
      Logging::Log(console(), "ZQ >> Admob:smallBanner:Hide Previous");
      banner->hide();
      Logging::Log(console(), "ZQ >> Admob:smallBanner:WillDisplay");
      banner->show();
      banner->setPosition(toSdk(position));
    } else {
      Logging::Log(console(), "ZQ >> Admob:smallBanner: No Ad Loaded");
      // Only requests an ad; the load method's own tests drop the call when a request is already
      // out.
      LoadSmallBanner();
    }
  } catch (const std::exception& e) {
    // Standard exceptions end here, so a failing banner call does not interrupt the screen that
    // asked for it.
    Logging::Log(console(), std::string("Small Banner Error: ") + e.what());
  }
}

// Has no network or "RemoveAds" test, so a banner can still be taken down after either has
// changed.
void AdmobAdsManager::HideSmallBannerEvent() {
  if (!banner) return;
  Logging::Log(console(), "ZQ >> Admob:smallBanner:Hide");
  banner->hide();
}

void AdmobAdsManager::DestroyBannerAd() {
  if (!banner) return;
  Logging::Log(console(), "ZQ >> Admob:smallBanner : Destroyed");
  // Called explicitly because reset() drops just this reference, and another holder could keep the
  // view alive.
  banner->destroy();
  banner.reset();
}

// ---- medium rectangle

void AdmobAdsManager::LoadMediumBanner() {
  // Tests the medium rectangle's own flag and status, so both formats can be loading at the same
  // time.
  if (!isAdmobInitialized || IsMediumBannerReady()) return;
  if (mediumBannerStatus == AdLoadingStatus::Loading || adsStatus == AdType::NoAds) return;
  if (!online() || !adsOn()) return;
  Logging::Log(console(), "ZQ >> Admob:mediumBanner:LoadRequest");
  mediumBannerStatus = AdLoadingStatus::Loading;
  LoadMediumBannerAd(ADMOB_ID.ADMOB_MEDIUMBANNER_AD_ID);
}

void AdmobAdsManager::LoadMediumBannerAd(const std::string& ID) {
  if (mediumbanner) DestroyMediumBannerAd();
  sdk::ads::MobileAds* ads = sdk();
  if (!ads) return;
  // The size is fixed and ignores _BannerSize. The position is the field the reserved area also
  // reads, which keeps the view and its kept box together.
  mediumbanner = ads->createBannerView(ID, sdk::ads::AdSize::mediumRectangle(), toSdk(mediumBannerPos));
  registerBannerHandlers(*mediumbanner, kMediumBannerSlot);
  mediumbanner->loadAd(CreateAdRequest());
  // A medium banner is only ever visible after ShowMediumBanner.
  mediumbanner->hide();
}

// The caller's position is ignored in favour of mediumBannerPos, where the screens have left room.
void AdmobAdsManager::ShowMediumBanner(AdPosition) {
  if (!isAdmobBannerInitialized || !isAdmobInitialized || adsStatus != AdType::Ads) return;
  try {
    if (!online() || !adsOn()) return;
    Logging::Log(console(), "ZQ >> Admob:MediumBanner:ShowCall");
    if (mediumbanner) {
      Logging::Log(console(), "ZQ >> Admob:MediumBanner:WillDisplay");
      mediumbanner->show();
      mediumbanner->setPosition(toSdk(mediumBannerPos));
      // Done only when a medium view exists; on the other path the small banner stays as it was.
      HideSmallBannerEvent();
    } else {
      Logging::Log(console(), "ZQ >> Admob: MediumBanner: No Ad Loaded");
      LoadMediumBanner();
    }
  } catch (const std::exception& e) {
    Logging::Log(console(), std::string("Medium Banner Error: ") + e.what());
  }
}

void AdmobAdsManager::HideMediumBannerEvent() {
  // Also leaves the small banner untouched, since no medium view can have replaced it.
  if (!mediumbanner) return;
  Logging::Log(console(), "ZQ >> Admob:mediumbanner:Hide");
  mediumbanner->hide();
  // Goes through the usual tests: offline or with "RemoveAds" at 1 the small banner stays hidden,
  // and without a view a load starts.
  ShowSmallBanner(AdPosition::Bottom);
}

void AdmobAdsManager::DestroyMediumBannerAd() {
  if (!mediumbanner) return;
  Logging::Log(console(), "ZQ >> Admob: Medium Banner Ad Destroyed.");
  mediumbanner->destroy();
  mediumbanner.reset();
}

// ---- registration

void registerAdmobAdsManager(engine::TypeRegistry& registry) {
  // The compiler does not tie these strings to the members, so renaming a member leaves its
  // registered name as it was. Values that onCreate derives, such as ADMOB_ID and bannerSize, are
  // not registered.
  registry.add<AdmobAdsManager>("AdmobAdsManager")
      .inherits("MediationHandler")
      .field("enableTestAds", &AdmobAdsManager::enableTestAds)
      .field("enableRewardedAds", &AdmobAdsManager::enableRewardedAds)
      .field("firstTime", &AdmobAdsManager::firstTime)
      .field("bannerPos", &AdmobAdsManager::bannerPos)
      .field("mediumBannerPos", &AdmobAdsManager::mediumBannerPos)
      .field("_BannerSize", &AdmobAdsManager::_BannerSize)
      .field("AndroidAdmob_ID", &AdmobAdsManager::AndroidAdmob_ID)
      .field("IosAndroid_ID", &AdmobAdsManager::IosAndroid_ID)
      .field("TestAdmob_ID", &AdmobAdsManager::TestAdmob_ID)
      .method("initAdmob", &AdmobAdsManager::initAdmob)
      .method("ShowRewardedAd", &AdmobAdsManager::ShowRewardedAd)
      .method("ShowAppOpenAd", &AdmobAdsManager::ShowAppOpenAd)
      .method("LoadAppOpenAd", &AdmobAdsManager::LoadAppOpenAd);
}
