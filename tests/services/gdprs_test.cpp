// `GDPRS` and the consent SDK: the form is shown only while consent is required, shown again after
// each dismissal, and any SDK error is one error line while the start scene goes on.
#include <thread>

#include "engine/device.h"
#include "engine/harness.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "sdk/consent/consent_service.h"
#include "services/gdprs.h"
#include "tests/services/start_fixture.h"
#include "state/constantss.h"

namespace starttest {
namespace {

using sdk::consent::ConsentStatus;
using sdk::consent::sandbox::Choice;
using sdk::consent::sandbox::Geography;

// One frame at 60 per second, about 0.0167 s; the hand-off checks below measure both their offset
// and their tolerance in it.
constexpr double kFrame = 1.0 / 60;

TEST_F(StartTest, ConsentRequiredShowsTheFormAgainAfterEachDismissalUntilAnswered) {
  consentOptions.geography = Geography::EEA;
  launch();
  settleSdk();
  EXPECT_EQ(consent->consentStatus(), ConsentStatus::Required);
  EXPECT_TRUE(consent->formShowing());
  EXPECT_EQ(consent->formsShown(), 1);

  // The launch accounts for the first load and each dismissal adds one, so the second pass ends
  // with 3 loads and 3 shows. The answer below then makes the fourth load, with the show count
  // left at 3.
  for (int dismissal = 1; dismissal <= 2; ++dismissal) {
    ASSERT_TRUE(consent->dismiss());
    settleSdk();
    EXPECT_EQ(consent->formsLoaded(), 1 + dismissal) << "a fresh form after each dismissal";
    EXPECT_TRUE(consent->formShowing());
  }
  ASSERT_TRUE(consent->answer(Choice::Consent));
  settleSdk();
  EXPECT_EQ(consent->consentStatus(), ConsentStatus::Obtained);
  EXPECT_EQ(consent->formsLoaded(), 4) << "one more load after the answer";
  EXPECT_EQ(consent->formsShown(), 3) << "but no more shows";
  EXPECT_FALSE(consent->formShowing());
  EXPECT_TRUE(errors().empty());

  // The answer is the SDK's, kept apart from the game's preferences, and it holds on relaunch.
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 0);
  // This launch builds a new sandbox over the same store file: the counters start from zero, while
  // the status comes back from the stored answer.
  launch();
  settleSdk();
  EXPECT_EQ(consent->consentStatus(), ConsentStatus::Obtained);
  EXPECT_EQ(consent->formsShown(), 0);
}

TEST_F(StartTest, ConsentNotRequiredLoadsAnAvailableFormButNeverShowsIt) {
  consentOptions.geography = Geography::Other;
  consentOptions.formOutsideEea = true;
  launch();
  settleSdk();
  EXPECT_EQ(consent->consentStatus(), ConsentStatus::NotRequired);
  EXPECT_EQ(consent->formsLoaded(), 1);
  EXPECT_EQ(consent->formsShown(), 0);
  EXPECT_TRUE(controller().object().get<GDPRS>()->hasConsentForm());

  consentOptions.formOutsideEea = false;  // no form for this user: none is loaded
  launch();
  settleSdk();
  EXPECT_EQ(consent->updates(), 1);
  EXPECT_EQ(consent->formsLoaded(), 0);
}

// Geography::Other by itself gives NotRequired, as in the test above; here the device id, which
// the scene lists in its request, is what turns the status to Required.
TEST_F(StartTest, TheScenesTestDeviceGetsTheDebugGeography) {
  consentOptions.geography = Geography::Other;
  consentOptions.deviceId = kSceneTestDevice;
  launch();
  settleSdk();
  EXPECT_EQ(consent->consentStatus(), ConsentStatus::Required);
  EXPECT_TRUE(consent->formShowing());
}

TEST_F(StartTest, EachConsentSdkFailureIsOneErrorLineAndTheHandOffKeepsTime) {
  struct Case {
    const char* name;
    bool offline, failLoad, failShow;
    const char* expected;
  } cases[] = {
      {"update offline", true, false, false, "consent information update failed: network error"},
      {"load", false, true, false, "consent form failed to load"},
      {"show", false, false, true, "consent form failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row set, so that each launch carries a single failure.
    consentOptions = {};
    consentOptions.geography = Geography::EEA;
    consentOptions.failLoad = c.failLoad;
    consentOptions.failShow = c.failShow;
    // The offline row has no sandbox flag: launch() gives the device this reachability, and the
    // sandbox asks the device whether it is online.
    reachability = c.offline ? engine::Reachability::None : engine::Reachability::Carrier;
    launchWithConsentAd(1);
    settleSdk();
    std::vector<std::string> e = errors();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NE(e[0].find(c.expected), std::string::npos) << e[0];
    EXPECT_FALSE(consent->formShowing());
    // Two frames have already run when the measuring starts, one in launch() and one in
    // settleSdk(). The expected rest is therefore 12.1 - 0.033, about 12.067 s, give or take 0.025
    // s.
    EXPECT_NEAR(secondsUntilMenu(), 12.1 - 2 * kFrame, 1.5 * kFrame);
    settleSdk();
    EXPECT_EQ(errors().size(), 1u) << "no retry";
  }
}

TEST_F(StartTest, TheMenuLoadsOnTimeWithTheFormStillOpenAndALateAnswerIsHarmless) {
  consentOptions.geography = Geography::EEA;
  launchWithConsentAd(1);
  settleSdk();
  ASSERT_TRUE(consent->formShowing());
  EXPECT_NEAR(secondsUntilMenu(), 12.1 - 2 * kFrame, 1.5 * kFrame);
  EXPECT_TRUE(consent->formShowing()) << "the form belongs to the SDK, not to the scene";
  ASSERT_TRUE(consent->answer(Choice::DoNotConsent));  // GDPRS went with the start scene
  settleSdk();
  h->stepFrames(2);
  EXPECT_EQ(consent->consentStatus(), ConsentStatus::Obtained);
  // Still the launch's single load: in the first test an answer given while the start scene is
  // loaded brings one more, but here the menu has replaced that scene.
  EXPECT_EQ(consent->formsLoaded(), 1);
  EXPECT_TRUE(errors().empty());
}

// A consent SDK that answers on its own thread and then fails inside the behaviour's own reaction.
class BrokenConsent : public sdk::consent::ConsentInformation {
 public:
  ~BrokenConsent() override { settle(); }
  void requestConsentInfoUpdate(const sdk::consent::ConsentRequestParameters&, sdk::consent::CompletionFn onComplete) override {
    worker_ = std::thread([onComplete] { onComplete(std::nullopt); });
  }
  bool isConsentFormAvailable() const override { throw std::runtime_error("the consent SDK broke"); }
  void loadConsentForm(sdk::consent::LoadFn) override {}
  sdk::consent::ConsentStatus consentStatus() const override { return ConsentStatus::Unknown; }
  void loadPrivacyOptionsForm(sdk::consent::LoadFn) override {}
  void reset() override {}
  void settle() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::thread worker_;
};

TEST(GdprsThreads, AThrowingConsentCallbackIsOneErrorLineOnTheMainThread) {
  registerGDPRS(engine::TypeRegistry::instance());
  engine::Harness h;
  h.console().setStdout(false);
  auto sdk = std::make_shared<BrokenConsent>();
  sdk::consent::install(h.runtime(), sdk);
  GDPRS& gdprs = h.runtime().newScene("start").create("Consent").add<GDPRS>();
  h.stepFrames(1);  // onStart asks for the update
  sdk->settle();    // the answer is posted from the SDK's thread
  EXPECT_TRUE(h.console().texts().empty()) << "nothing of GDPRS ran on the SDK's thread";
  h.stepFrames(2);
  EXPECT_EQ(h.console().texts(), std::vector<std::string>{gdprs.describe() + ": consent information updated: the consent SDK broke"});
}

// A consent SDK that keeps its answer to the update until the test gives it, from its own thread.
class SlowConsent : public sdk::consent::ConsentInformation {
 public:
  void requestConsentInfoUpdate(const sdk::consent::ConsentRequestParameters&, sdk::consent::CompletionFn onComplete) override {
    onComplete_ = std::move(onComplete);
  }
  bool isConsentFormAvailable() const override { return false; }
  void loadConsentForm(sdk::consent::LoadFn) override {}
  sdk::consent::ConsentStatus consentStatus() const override { return ConsentStatus::Unknown; }
  void loadPrivacyOptionsForm(sdk::consent::LoadFn) override {}
  void reset() override {}
  void answerLate(sdk::consent::FormError error) {
    std::thread([fn = onComplete_, error] { fn(error); }).join();
  }

 private:
  sdk::consent::CompletionFn onComplete_;
};

// The start scene is gone (the menu took its place) when the SDK reports its error: the error line
// is written all the same, once, and nothing of the gone GDPRS runs.
TEST(GdprsThreads, AnErrorArrivingAfterTheStartSceneUnloadedStillWritesItsLine) {
  registerGDPRS(engine::TypeRegistry::instance());
  engine::Harness h;
  h.console().setStdout(false);
  auto sdk = std::make_shared<SlowConsent>();
  sdk::consent::install(h.runtime(), sdk);
  h.runtime().newScene("start").create("Consent").add<GDPRS>();
  h.stepFrames(1);  // onStart asks for the update
  h.runtime().newScene("menu");
  h.stepFrames(1);
  sdk->answerLate({sdk::consent::FormError::Code::Network, "the network is down"});
  h.stepFrames(2);
  size_t lines = 0;
  for (const engine::LogLine& l : h.console().lines())
    lines += l.level == engine::LogLevel::Error && l.text.find("GDPRS: consent information update failed") != std::string::npos;
  EXPECT_EQ(lines, 1u) << testing::PrintToString(h.console().texts());
}

}  // namespace
}  // namespace starttest
