// The placements tied to an object's activation: banners, rectangles and interstitials asked for
// when their object is switched on and off.
#include "ads/load_interstitial.h"
#include "ads/show_admob_interstitial_ad.h"
#include "engine/prefs.h"
#include "placement_fixture.h"

namespace adstest {
namespace {

using OnOffPlacements = PlacementTest;

TEST_F(OnOffPlacements, CallsOnActivationAndDeactivation) {
  struct Case {
    const char* component;  ///< JSON component entry
    bool ready;             ///< the format the placement asks about is ready
    bool online, adsOn;
    Calls onActivate, onDeactivate;
  };
  const char* banner = R"({"type": "BannerAdz"})";
  const char* rectangle = R"({"type": "ShowMediumRectangle", "IsShowMedium": true})";
  const char* withAd = R"({"type": "Loading_withad"})";
  const char* interstitial = R"({"type": "Show_Admob_InterstitialAd"})";
  // The gates differ by type. BannerAdz requests when nothing is ready, even offline, while
  // ShowMediumRectangle never requests, and both hide on deactivation in every row. Loading_withad
  // looks only at reachability: it shows without a ready ad and with ads off, but offline it
  // neither shows nor hides. Show_Admob_InterstitialAd needs both online and ads on, and then asks
  // for the next interstitial whenever it is switched off.
  const Case cases[] = {
      {banner, true, true, true, {"ShowSmallBanner(1)"}, {"HideSmallBannerEvent"}},
      {banner, false, false, true, {"LoadSmallBanner"}, {"HideSmallBannerEvent"}},
      {banner, true, false, true, {}, {"HideSmallBannerEvent"}},
      {banner, false, true, false, {}, {"HideSmallBannerEvent"}},
      {rectangle, true, true, true, {"ShowMediumBanner(1)"}, {"HideMediumBannerEvent"}},
      {rectangle, false, true, true, {}, {"HideMediumBannerEvent"}},
      {rectangle, true, false, true, {}, {"HideMediumBannerEvent"}},
      {R"({"type": "ShowMediumRectangle"})", true, true, true, {}, {"HideMediumBannerEvent"}},
      {withAd, false, true, false, {"ShowMediumBanner(0)"}, {"HideMediumBannerEvent"}},
      {withAd, true, false, true, {}, {}},
      {interstitial, true, true, true, {"ShowInterstitial"}, {"LoadInterstitial"}},
      {interstitial, false, true, true, {"LoadInterstitial"}, {"LoadInterstitial"}},
      {interstitial, true, false, true, {}, {}},
      {interstitial, true, true, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + (c.ready ? " ready" : "") + (c.online ? " online" : " offline") +
                 (c.adsOn ? " ads on" : " ads off"));
    scene = &h.runtime().newScene();
    RecordingMediation& m = addManager();
    // Sets all three flags alike, so a row need not say which format its component asks about.
    m.smallReady = m.mediumReady = m.interstitialReady = c.ready;
    setOnline(c.online);
    // The preference is the inverse of the flag: 1 removes the ads.
    h.prefs().setInt("RemoveAds", c.adsOn ? 0 : 1);
    // Built inactive, so that the manager and preferences are in place first and setActive(true)
    // is the activation being measured.
    engine::Object& o = addObject(std::string(R"({"name": "Panel", "active": false, "components": [)") + c.component + "]}");
    o.setActive(true);
    // take() also empties the record, which keeps the calls of activation apart from those of
    // deactivation.
    EXPECT_EQ(m.take(), c.onActivate);
    o.setActive(false);
    EXPECT_EQ(m.take(), c.onDeactivate);
  }
}

TEST_F(OnOffPlacements, RequestedInterstitialIsShownOnEveryLaterCall) {
  RecordingMediation& m = addManager();
  // This object starts active, so its activation has already run when addObject returns; with
  // nothing ready it made the request checked below.
  engine::Object& o = addObject(R"({"name": "Panel", "components": [{"type": "Show_Admob_InterstitialAd"}]})");
  auto& placement = o.require<Show_Admob_InterstitialAd>();
  EXPECT_EQ(m.take(), Calls{"LoadInterstitial"});
  m.interstitialReady = true;
  placement.ShowInterStitial();
  placement.ShowInterStitial();
  // The second call shows again although no new request came between: the state set by the first
  // request is not cleared by showing.
  EXPECT_EQ(m.take(), (Calls{"ShowInterstitial", "ShowInterstitial"})) << "Go stays set";
}

// The placement acts on deactivation and looks for the manager among the components of its own
// object. The one on "Other" therefore does nothing, although the scene has a manager.
TEST_F(OnOffPlacements, LoadInterstitialUsesOnlyTheManagerOnItsOwnObject) {
  RecordingMediation& m = addManager();
  engine::Object& elsewhere = addObject(R"({"name": "Other", "components": [{"type": "LoadInterstitial"}]})");
  m.object().add<LoadInterstitial>();
  elsewhere.setActive(false);
  EXPECT_EQ(m.take(), Calls{});
  m.object().setActive(false);
  EXPECT_EQ(m.take(), Calls{"LoadInterstitial"});
}

}  // namespace
}  // namespace adstest
