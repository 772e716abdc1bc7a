// The consent form in the window: a modal overlay that takes the pointer while it shows, answers
// through its own controls, and lets the start scene have the pointer back once it closes.
#include "sdk/consent/sandbox/consent_form_overlay.h"
#include "tests/services/start_fixture.h"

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

  // The privacy link lies under the form's card, clear of its controls.
  const engine::Vec2 link = [&] {
    engine::Vec2 c;
    EXPECT_TRUE(h->screenCentre("Canvas/ConsentUntick/Panel/PrivacyButton", c));
    return c;
  }();
  ASSERT_TRUE(layoutForm(rt().screenSize(), FormLayout::Page::Main).card.contains(link));
  ASSERT_EQ(layoutForm(rt().screenSize(), FormLayout::Page::Main).hit(link), nullptr);
  h->tap(link);
  EXPECT_TRUE(h->device().openedUrls().empty()) << "the screen under the form gets no click";
  EXPECT_TRUE(consent->formShowing()) << "a tap on the card's face answers nothing";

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

  h->tap(link);
  EXPECT_EQ(h->device().openedUrls().size(), 1u) << "with the form gone the screen has the pointer";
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
