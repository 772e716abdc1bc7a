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

// What the player presses is what acts: every control of each page lies on the card, and a press
// anywhere on it (its corners included) reaches that control and no other.
TEST(ConsentFormLayout, EachControlOwnsItsWholeRectangleOnTheCard) {
  const char* names[] = {"none", "close", "consent", "do not consent", "manage options", "purpose", "confirm", "back"};
  for (engine::Vec2 screen : {engine::Vec2{540, 960}, engine::Vec2{1080, 1920}})
    for (FormLayout::Page page : {FormLayout::Page::Main, FormLayout::Page::Manage}) {
      const FormLayout layout = layoutForm(screen, page);
      const engine::Rect& card = layout.card;
      EXPECT_TRUE(card.xMin() >= 0 && card.yMin() >= 0 && card.xMax() <= screen.x && card.yMax() <= screen.y);
      for (const auto& item : layout.items) {
        SCOPED_TRACE(std::string(names[static_cast<int>(item.control)]) + " " + std::to_string(item.purpose) + " at " +
                     std::to_string(static_cast<int>(screen.x)) + (page == FormLayout::Page::Main ? ", main page" : ", manage page"));
        const engine::Rect& r = item.rect;
        for (engine::Vec2 p : {engine::Vec2{r.xMin() + 1, r.yMin() + 1}, engine::Vec2{r.xMax() - 1, r.yMin() + 1},
                               engine::Vec2{r.xMin() + 1, r.yMax() - 1}, engine::Vec2{r.xMax() - 1, r.yMax() - 1}, r.center()}) {
          EXPECT_TRUE(layout.card.contains(p));
          const FormLayout::Item* hit = layout.hit(p);
          ASSERT_NE(hit, nullptr);
          EXPECT_TRUE(hit->control == item.control && hit->purpose == item.purpose)
              << "a press at (" << p.x << ", " << p.y << ") reaches " << names[static_cast<int>(hit->control)] << " " << hit->purpose;
        }
      }
    }
}

}  // namespace
}  // namespace starttest
