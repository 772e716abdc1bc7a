// The ad interface: wrappers, the RemoveAds accessor, reward delegates across scene loads, and
// ad unit records read from scene files.
#include <gtest/gtest.h>

#include <optional>

#include "ads/admob_id.h"
#include "ads/preference_manager.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "placement_fixture.h"

namespace adstest {
namespace {

using MediationTest = PlacementTest;

TEST_F(MediationTest, ButtonsReachTheWrappersThroughTheBaseRegistration) {
  // The type is registered with no methods of its own, so the lookups below succeed only if they
  // go on to the methods registered for MediationHandler.
  engine::TypeRegistry::instance().add<RecordingMediation>("RecordingMediation").inherits("MediationHandler");
  RecordingMediation& m = addManager();
  const engine::TypeInfo* info = engine::TypeRegistry::instance().find("RecordingMediation");
  ASSERT_TRUE(info);
  struct Case {
    const char* method;
    engine::MethodArg arg;
    const char* expected;
  };
  const engine::MethodArg none;
  const Case cases[] = {
      {"ShowSbanner", {engine::MethodArg::Kind::Int, 2, {}}, "ShowSmallBanner(2)"},
      {"ShowMbanner", {engine::MethodArg::Kind::Int, 0, {}}, "ShowMediumBanner(0)"},
      {"hideSmallBanner", none, "HideSmallBannerEvent"},
      {"hideMediumBanner", none, "HideMediumBannerEvent"},
  };
  for (const Case& c : cases) {
    const engine::MethodInfo* method = info->method(c.method);
    // Has to end the test on a missing method, because the next line calls through the pointer.
    ASSERT_TRUE(method) << c.method;
    method->call(m, c.arg);
    EXPECT_EQ(m.take(), Calls{c.expected}) << c.method;
  }
}

TEST_F(MediationTest, AdsStatusIsOnExactlyWhenRemoveAdsReadsZero) {
  struct Case {
    std::optional<int> stored;
    bool adsOn;
  };
  for (Case c : {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{2, false}}) {
    // Clears the value of the previous case, so the first one really reads a missing key, which
    // counts as 0.
    h.prefs().deleteKey("RemoveAds");
    if (c.stored) PreferenceManager::SetAdsStatus(h.prefs(), *c.stored);
    EXPECT_EQ(PreferenceManager::GetAdsStatus(h.prefs()), c.adsOn) << (c.stored ? *c.stored : -1);
  }
  // The last value is stored as given and not reduced to 0 or 1. Here 2 reads as ads off, while
  // the ad manager's start-up cases treat 2 as on, so the two checks are not interchangeable.
  EXPECT_EQ(h.prefs().getInt("RemoveAds"), 2);
}

struct Payee : engine::Behaviour {
  // Static, so that the count can still be read after the component has been destroyed with its
  // scene. The test has to reset it before use.
  static inline int paid = 0;
  void Pay() { ++paid; }
};

TEST_F(MediationTest, RewardArrivingAfterItsScreenWasUnloadedDoesNothing) {
  // The manager must survive scene loads here: it holds the delegate, and the late reward is sent
  // through it.
  RecordingMediation& m = addManager(true);
  Payee::paid = 0;
  Payee& payee = scene->create("Screen").add<Payee>();
  RewardUserDelegate delegate(payee, &Payee::Pay);
  m.ShowRewardedVideo(delegate);

  // The result tells whether the call reached its target; the same call gives false once the
  // screen is gone.
  EXPECT_TRUE(m.notifyReward());
  EXPECT_EQ(Payee::paid, 1);

  h.runtime().newScene("next");  // unloads the screen; the manager survives
  ASSERT_TRUE(m.object().activeInHierarchy());
  // bound() says that a target was once assigned, while the conversion to bool says that it is
  // still alive. After the unload the first stays true and the second turns false.
  EXPECT_TRUE(m.notifyReward.bound());
  EXPECT_FALSE(m.notifyReward);
  EXPECT_FALSE(m.notifyReward()) << "a late reward reaches nothing";
  EXPECT_EQ(Payee::paid, 1);
  EXPECT_FALSE(RewardUserDelegate{}()) << "an empty delegate does nothing";
}

// AdmobId is a plain record and not a component, so it needs a component with a registered field
// before a scene file can fill it.
struct IdHolder : engine::Behaviour {
  AdmobId ids;
};

TEST_F(MediationTest, AdUnitRecordsAreReadFromSceneFiles) {
  engine::TypeRegistry::instance().add<IdHolder>("IdHolder").field("ids", &IdHolder::ids);
  engine::Object& o = addObject(R"({"name": "M", "components": [{"type": "IdHolder", "ids": {
      "ADMOB_BANNER_AD_ID": "b", "ADMOB_INTERTITIAL_AD_ID": "i", "ADMOB_AppOpen_AD_ID": "o"}}]})");
  AdmobId expected;
  expected.ADMOB_BANNER_AD_ID = "b";
  expected.ADMOB_INTERTITIAL_AD_ID = "i";
  expected.ADMOB_AppOpen_AD_ID = "o";
  // Comparing whole records also checks that the ids absent from the JSON keep their defaults.
  EXPECT_EQ(o.require<IdHolder>().ids, expected);

  // The three inputs are a misspelled key, a number where text is expected and an array in place
  // of the object. Each must throw, so a typing mistake in a scene file does not pass as an empty
  // id.
  for (const char* bad : {R"({"ADMOB_BANER_AD_ID": "b"})", R"({"ADMOB_APP_ID": 7})", R"(["a"])"}) {
    std::string json = std::string(R"({"name": "N", "components": [{"type": "IdHolder", "ids": )") + bad + "}]}";
    EXPECT_THROW(addObject(json), engine::SceneError) << bad;
  }
}

}  // namespace
}  // namespace adstest
