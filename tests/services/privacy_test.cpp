// The menu's privacy settings as a player uses them: the policy page, the ad partner's consent
// form opened again in any geography, and withdrawing consent, each changing exactly what its
// line on the panel says; and the ad network serving by the answer the player left.
#include <map>

#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "sdk/analytics/studio.h"
#include "services/privacy_settings.h"
#include "state/constantss.h"
#include "tests/services/start_fixture.h"

namespace starttest {
namespace {

namespace sb = sdk::ads::sandbox;
using sdk::consent::sandbox::Choice;
using sdk::consent::sandbox::Geography;

constexpr const char* kPanel = "Canvas/PrivacyPanel";
constexpr const char* kPolicy = "Canvas/PrivacyPanel/Panel/PolicyButton";
constexpr const char* kChoices = "Canvas/PrivacyPanel/Panel/ChoicesButton";
constexpr const char* kWithdraw = "Canvas/PrivacyPanel/Panel/WithdrawButton";

// Every saved key of the game, as a player's device holds them.
std::map<std::string, std::string> savedKeys(engine::Prefs& p) {
  std::map<std::string, std::string> out;
  for (const char* key : {Constantss::kLevel1, Constantss::kLevel1Unlocked, Constantss::kModeNo, Constantss::kLevel2, Constantss::kMode,
                          Constantss::kTotalCash, Constantss::kReward, Constantss::kMainMenu, Constantss::kFirstTime, Constantss::kTutorial,
                          Constantss::kLoop, Constantss::kMusic, Constantss::kVibration, Constantss::kNotPause, Constantss::kRemoveAds,
                          Constantss::kConsentAd})
    out[key] = std::to_string(p.getInt(key)) + "/" + p.getString(key);
  return out;
}

// The studio channel, counting the install ids it was asked to forget.
struct InstallResets : sdk::analytics::StudioChannel {
  int resets = 0;
  void record(sdk::analytics::StudioRow) override {}
  void resetInstallId() override { ++resets; }
};

struct ConsentStore {
  std::optional<Choice> choice;
  std::string purposes;
  bool applies;
  friend bool operator==(const ConsentStore&, const ConsentStore&) = default;
};

struct PrivacyTest : StartTest {
  ConsentStore stored() { return {consent->storedChoice(), consent->storedPurposes(), consent->storedConsentApplies()}; }

  // A launch through the first-run screen (OK) and, where it shows, the consent form answered
  // with `answer`, into the menu; then settings, then the privacy panel.
  void toPrivacyPanel(Choice answer) {
    launch();
    if (h->runUntil([&] { consent->waitIdle(); return consent->formShowing(); }, 2)) consent->answer(answer);
    settleSdk();
    if (std::string ok = engine::buttonBoundTo(rt(), "Okbutton"); !ok.empty()) click(ok);
    ASSERT_LT(secondsUntilMenu(), 13);
    h->stepFrames(1);
    click(engine::buttonBoundTo(rt(), "VX_SettingBn"));
    click("Canvas/SettingsPanel/Panel/PrivacyButton");
    ASSERT_TRUE(active(kPanel));
  }
  std::string status() { return rt().find("Canvas/PrivacyPanel/Panel/Status")->require<engine::Text>().text(); }
};

TEST_F(PrivacyTest, EachControlChangesExactlyTheStoredValuesItSays) {
  consentOptions.geography = Geography::EEA;
  toPrivacyPanel(Choice::Consent);
  const auto keys = savedKeys(prefs());
  const ConsentStore answered = stored();
  ASSERT_EQ(answered, (ConsentStore{Choice::Consent, "1111", true}));
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 1);

  // The policy: a page in the browser, nothing stored.
  click(kPolicy);
  ASSERT_EQ(h->device().openedUrls().size(), 1u);
  EXPECT_EQ(h->device().openedUrls()[0], "https://vexlot.example.com/privacy");
  EXPECT_EQ(savedKeys(prefs()), keys);
  EXPECT_EQ(stored(), answered);

  // Ad choices: the consent form again; the new answer replaces the old in the consent store only.
  const int shown = consent->formsShown();
  click(kChoices);
  ASSERT_TRUE(h->runUntil([&] { consent->waitIdle(); return consent->formShowing(); }, 2));
  EXPECT_EQ(consent->formsShown(), shown + 1);
  EXPECT_EQ(status(), PrivacySettings::kFormOpenLine);
  consent->answer(Choice::DoNotConsent);
  settleSdk();
  EXPECT_EQ(stored(), (ConsentStore{Choice::DoNotConsent, "0000", true}));
  EXPECT_EQ(savedKeys(prefs()), keys);

  // Withdraw: "ConsentAd" back to 0, the consent store's answer and the analytics install id gone;
  // nothing else.
  auto installs = std::make_shared<InstallResets>();
  auto previous = sdk::analytics::installStudio(installs);
  click(kWithdraw);
  sdk::analytics::installStudio(previous);
  EXPECT_EQ(installs->resets, 1);
  auto expected = keys;
  expected[Constantss::kConsentAd] = "0/";
  EXPECT_EQ(savedKeys(prefs()), expected);
  EXPECT_EQ(stored(), (ConsentStore{std::nullopt, "", false}));
  EXPECT_EQ(status(), PrivacySettings::kWithdrawnLine);
  EXPECT_EQ(rt().currentScene()->buildIndex(), 1) << "nothing changes on screen but the line";
  EXPECT_TRUE(errors().empty());
}

TEST_F(PrivacyTest, OutsideTheEeaTheFormOpensAllTheSameAndItsAnswerIsStored) {
  consentOptions.geography = Geography::Other;
  toPrivacyPanel(Choice::Consent);
  EXPECT_EQ(consent->formsShown(), 0) << "not required: the start scene shows no form";
  EXPECT_EQ(stored(), (ConsentStore{std::nullopt, "", false}));
  click(kChoices);
  ASSERT_TRUE(h->runUntil([&] { consent->waitIdle(); return consent->formShowing(); }, 2));
  consent->answer(Choice::Custom, {true, false, true, false});
  settleSdk();
  EXPECT_EQ(stored(), (ConsentStore{Choice::Custom, "1010", false}));
  EXPECT_EQ(consent->consentStatus(), sdk::consent::ConsentStatus::NotRequired);
}

TEST_F(PrivacyTest, AfterAWithdrawalTheNextLaunchShowsTheFirstRunConsentScreenAndTheFormAgain) {
  consentOptions.geography = Geography::EEA;
  toPrivacyPanel(Choice::Consent);
  click(kWithdraw);
  launch();
  EXPECT_TRUE(active("Canvas/ConsentUntick"));
  EXPECT_FALSE(active("Canvas/Splash"));
  EXPECT_TRUE(h->runUntil([&] { consent->waitIdle(); return consent->formShowing(); }, 2)) << "the consent SDK asks again";
  h->advance(15);
  EXPECT_EQ(scene(), 0) << "the consent screen waits for OK";
}

TEST_F(PrivacyTest, InTheEeaTheAdNetworkServesByTheChangedAnswer) {
  consentOptions.geography = Geography::EEA;
  toPrivacyPanel(Choice::DoNotConsent);
  // The start-up loads came after the answer: limited ads only.
  launch();
  settleSdk();
  ASSERT_TRUE(h->runUntil([&] { return network->served(sb::AdKind::Limited) >= 3; }, 5));
  EXPECT_EQ(network->served(sb::AdKind::Personalised), 0);
  ASSERT_LT(secondsUntilMenu(), 13);
  h->stepFrames(1);
  click(engine::buttonBoundTo(rt(), "VX_SettingBn"));
  click("Canvas/SettingsPanel/Panel/PrivacyButton");
  click(kChoices);
  ASSERT_TRUE(h->runUntil([&] { consent->waitIdle(); return consent->formShowing(); }, 2));
  consent->answer(Choice::Consent);
  settleSdk();
  // The next ad the game loads: the rewarded video after the menu's free-level video closes.
  click("Canvas/PrivacyPanel/Panel/BackButton");
  click(engine::buttonBoundTo(rt(), "VX_SettingBassckBn"));
  click(engine::buttonBoundTo(rt(), "OnWatchVideo"));
  click(engine::buttonBoundTo(rt(), "OnWatchVideoBtn"));
  ASSERT_TRUE(h->runUntil([&] { return network->served(sb::AdKind::Personalised) >= 1; }, 40));
  bool said = false;
  for (const std::string& line : h->console().texts())
    said |= line == "ad network: served a personalised rewarded ad (consent purposes 1111)";
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace starttest
