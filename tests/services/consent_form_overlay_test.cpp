// The consent form in the window: a modal overlay that takes the pointer while it shows, answers
// through its own controls, and lets the start scene have the pointer back once it closes.
#include "engine/prefs.h"
#include "sdk/consent/sandbox/consent_form_overlay.h"
#include "tests/services/start_fixture.h"
#include "ui/constantss.h"

namespace starttest {
namespace {

using sdk::consent::ConsentStatus;
using sdk::consent::sandbox::Choice;
using sdk::consent::sandbox::FormLayout;
using sdk::consent::sandbox::Geography;
using sdk::consent::sandbox::layoutForm;

engine::Vec2 centreOf(engine::Runtime& rt, FormLayout::Page page, FormLayout::Control c, int purpose = -1) {
  for (const auto& item : layoutForm(rt.screenSize(), page).items)
    if (item.control == c && item.purpose == purpose) return item.rect.center();
  ADD_FAILURE() << "no such control";
  return {};
}

TEST_F(StartTest, TheFormOverlayTakesThePointerAndAnswersWithItsOwnControls) {
  consentOptions.geography = Geography::EEA;
  launch();
  sdk::consent::sandbox::showFormsInWindow(rt(), consent);
  settleSdk();
  ASSERT_TRUE(consent->formShowing());

  const std::string ok = "Canvas/ConsentUntick/Panel/OkButton";
  click(ok);  // lands on the form's backdrop
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 0) << "the screen under the form gets no click";

  h->tap(centreOf(rt(), FormLayout::Page::Main, FormLayout::Control::ManageOptions));
  h->tap(centreOf(rt(), FormLayout::Page::Manage, FormLayout::Control::Purpose, 1));
  h->tap(centreOf(rt(), FormLayout::Page::Manage, FormLayout::Control::Purpose, 3));
  h->tap(centreOf(rt(), FormLayout::Page::Manage, FormLayout::Control::Purpose, 3));  // and off again
  h->tap(centreOf(rt(), FormLayout::Page::Manage, FormLayout::Control::Confirm));
  settleSdk();
  EXPECT_EQ(consent->consentStatus(), ConsentStatus::Obtained);
  EXPECT_EQ(consent->storedChoice(), Choice::Custom);
  EXPECT_EQ(consent->storedPurposes(), "0100");
  EXPECT_FALSE(consent->formShowing());

  click(ok);
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 1) << "with the form gone the screen has the pointer";
}

TEST_F(StartTest, ClosingTheFormWithoutAnAnswerBringsAFreshOneOnItsFirstPage) {
  consentOptions.geography = Geography::EEA;
  launch();
  sdk::consent::sandbox::showFormsInWindow(rt(), consent);
  settleSdk();
  h->tap(centreOf(rt(), FormLayout::Page::Main, FormLayout::Control::ManageOptions));
  h->tap(centreOf(rt(), FormLayout::Page::Manage, FormLayout::Control::Purpose, 0));
  h->tap(centreOf(rt(), FormLayout::Page::Manage, FormLayout::Control::Close));
  settleSdk();
  ASSERT_TRUE(consent->formShowing()) << "shown again while consent is required";
  EXPECT_EQ(consent->formsShown(), 2);
  h->tap(centreOf(rt(), FormLayout::Page::Main, FormLayout::Control::DoNotConsent));
  settleSdk();
  EXPECT_EQ(consent->storedChoice(), Choice::DoNotConsent);
  EXPECT_EQ(consent->storedPurposes(), "0000");
}

}  // namespace
}  // namespace starttest
