// The consent form in the window: a modal overlay that takes the pointer while it shows, answers
// through its own controls, and lets the start scene have the pointer back once it closes.
#include <map>
#include <string>

#include "sdk/consent/sandbox/consent_form_overlay.h"
#include "tests/services/start_fixture.h"

namespace starttest {
namespace {

using sdk::consent::ConsentStatus;
using sdk::consent::sandbox::Choice;
using sdk::consent::sandbox::FormLayout;
using sdk::consent::sandbox::Geography;
using sdk::consent::sandbox::layoutForm;

using Control = FormLayout::Control;

// Where a control is on screen now, by the overlay's own account of the page it is on.
engine::Vec2 centreOf(engine::Runtime& rt, const sdk::consent::sandbox::FormsInWindow& forms, Control c, int purpose = -1) {
  const auto layout = forms.onScreen(rt.screenSize());
  if (!layout) {
    ADD_FAILURE() << "no form on screen";
    return {};
  }
  for (const auto& item : layout->items)
    if (item.control == c && item.purpose == purpose) return item.rect.center();
  ADD_FAILURE() << "no " << sdk::consent::sandbox::controlLabel({c, {}, purpose}) << " on the page on screen";
  return {};
}

TEST_F(StartTest, TheFormOverlayTakesThePointerAndAnswersWithItsOwnControls) {
  consentOptions.geography = Geography::EEA;
  launch();
  const auto forms = sdk::consent::sandbox::showFormsInWindow(rt(), consent);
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

  h->tap(centreOf(rt(), forms, Control::ManageOptions));  // the switches are found on the options page
  h->tap(centreOf(rt(), forms, Control::Purpose, 1));
  h->tap(centreOf(rt(), forms, Control::Purpose, 3));
  h->tap(centreOf(rt(), forms, Control::Purpose, 3));  // and off again
  h->tap(centreOf(rt(), forms, Control::Confirm));
  settleSdk();
  EXPECT_FALSE(forms.onScreen(rt().screenSize())) << "answered, the form is gone";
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
  const auto forms = sdk::consent::sandbox::showFormsInWindow(rt(), consent);
  settleSdk();
  h->tap(centreOf(rt(), forms, Control::ManageOptions));
  h->tap(centreOf(rt(), forms, Control::Purpose, 0));
  h->tap(centreOf(rt(), forms, Control::Close));
  settleSdk();
  ASSERT_TRUE(consent->formShowing()) << "shown again while consent is required";
  EXPECT_EQ(consent->formsShown(), 2);
  h->tap(centreOf(rt(), forms, Control::DoNotConsent));
  settleSdk();
  EXPECT_EQ(consent->storedChoice(), Choice::DoNotConsent);
  EXPECT_EQ(consent->storedPurposes(), "0000");
}

// What the player presses is what acts: every control of each page lies on the card, a press
// anywhere on it (its corners included) reaches that control and no other, and no two controls
// share a label (the page finds them by it).
TEST(ConsentFormLayout, EachControlOwnsItsWholeRectangleOnTheCard) {
  std::map<std::string, std::pair<Control, int>> labels;
  for (engine::Vec2 screen : {engine::Vec2{540, 960}, engine::Vec2{1080, 1920}})
    for (FormLayout::Page page : {FormLayout::Page::Main, FormLayout::Page::Manage}) {
      const FormLayout layout = layoutForm(screen, page);
      const engine::Rect& card = layout.card;
      EXPECT_TRUE(card.xMin() >= 0 && card.yMin() >= 0 && card.xMax() <= screen.x && card.yMax() <= screen.y);
      for (const auto& item : layout.items) {
        const std::string label = sdk::consent::sandbox::controlLabel(item);
        SCOPED_TRACE(label + " at " + std::to_string(static_cast<int>(screen.x)) + (page == FormLayout::Page::Main ? ", main page" : ", manage page"));
        EXPECT_FALSE(label.empty());
        const auto [known, added] = labels.emplace(label, std::pair(item.control, item.purpose));
        EXPECT_TRUE(added || known->second == std::pair(item.control, item.purpose)) << "two controls are labelled " << label;
        const engine::Rect& r = item.rect;
        for (engine::Vec2 p : {engine::Vec2{r.xMin() + 1, r.yMin() + 1}, engine::Vec2{r.xMax() - 1, r.yMin() + 1},
                               engine::Vec2{r.xMin() + 1, r.yMax() - 1}, engine::Vec2{r.xMax() - 1, r.yMax() - 1}, r.center()}) {
          EXPECT_TRUE(layout.card.contains(p));
          const FormLayout::Item* hit = layout.hit(p);
          ASSERT_NE(hit, nullptr);
          EXPECT_TRUE(hit->control == item.control && hit->purpose == item.purpose)
              << "a press at (" << p.x << ", " << p.y << ") reaches " << sdk::consent::sandbox::controlLabel(*hit);
        }
      }
    }
}

}  // namespace
}  // namespace starttest
