/*
 * Draws the consent form over the game and turns taps on it into answers. Painting, pointer
 * handling and the onScreen query share one FormState, and each refreshes it from the sandbox
 * before doing anything else. All three take their rectangles from layoutForm, so a control is hit
 * where it is drawn. Page changes and switches stay in FormState, while an answer or a dismissal
 * goes to the sandbox, which then stops reporting that form as showing.
 */
#include "sdk/consent/sandbox/consent_form_overlay.h"

#include "engine/overlay.h"

namespace sdk::consent::sandbox {

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;
using Control = FormLayout::Control;
using Page = FormLayout::Page;

constexpr const char* kTitle = "Vexlot asks for your consent to use your personal data";
constexpr const char* kBody =
    "We and our ad partners would like to store and read data on this device to show you "
    "personalised ads, measure how they perform and improve our services. You can change your "
    "choice at any time in the game's privacy settings.";
constexpr const char* kManageTitle = "Manage options";
constexpr const char* kManageBody = "Choose which purposes your data may be used for.";

const Color kBackdrop{0.03f, 0.05f, 0.12f, 0.72f};
const Color kCard{1, 1, 1, 1};
const Color kInk{0.13f, 0.15f, 0.24f, 1};
const Color kMuted{0.35f, 0.38f, 0.5f, 1};
const Color kBlue{0.10f, 0.45f, 0.91f, 1};
const Color kBlueSoft{0.90f, 0.94f, 1, 1};
const Color kSwitchOff{0.75f, 0.78f, 0.85f, 1};
const Color kWhite{1, 1, 1, 1};

/// What the overlay remembers between frames.
struct FormState {
  std::shared_ptr<SandboxConsent> sandbox;
  Page page = Page::Main;
  // Kept when the player moves between the two pages; only a new form resets it.
  PurposeSwitches switches{};
  int shownCount = -1;  ///< formsShown() when the current form came up
  std::optional<FormLayout::Item> pressed;
  bool showing = false;

  /// Follows the sandbox: a form that has just come up starts on its first page.
  bool refresh() {
    showing = sandbox->formShowing();
    // The count is compared as well as the showing flag, so a form that replaced another between
    // two refreshes also starts afresh.
    if (showing && sandbox->formsShown() != shownCount) {
      shownCount = sandbox->formsShown();
      page = Page::Main;
      // Each purpose starts off, so confirming an untouched page refuses them all.
      switches.fill(false);
      // Drops a press begun on an earlier form, so its release cannot act on this one.
      pressed.reset();
    }
    return showing;
  }
};

Rect inset(const Rect& r, float dx, float dy) { return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy}; }

void button(engine::OverlayPainter& p, const Rect& r, const char* label, bool filled, float unit) {
  if (filled) {
    p.rect(r, kBlue, r.height / 2);
  } else {
    // The outline is a blue pill with a smaller white one on top. The radius shrinks by the same 3
    // units as the sides: a button 84 units high has radius 42, its 78-unit inside has 39, and the
    // border stays even around the ends.
    p.rect(r, kBlue, r.height / 2);
    p.rect(inset(r, 3 * unit, 3 * unit), kWhite, r.height / 2 - 3 * unit);
  }
  p.text(r, label, 30 * unit, filled ? kWhite : kBlue, {}, true);
}

void paint(engine::OverlayPainter& p, FormState& s) {
  if (!s.refresh()) return;
  const Vec2 screen = p.screenSize();
  // Sizes are written for a screen 720 wide and scale with the width alone: at 1080 pixels unit is
  // 1.5, so a 30-unit label is 45 pixels. layoutForm must use the same scale.
  const float unit = screen.x / 720.0f;
  const FormLayout layout = layoutForm(screen, s.page);
  p.rect({0, 0, screen.x, screen.y}, kBackdrop);
  p.rect(layout.card, kCard, 28 * unit);
  const Rect& c = layout.card;
  const float pad = 36 * unit;
  engine::TextAlignment topLeft{engine::HorizontalAlign::Left, engine::VerticalAlign::Top};
  // Header: a small badge and the title.
  p.rect({c.x + pad, c.yMax() - pad - 56 * unit, 56 * unit, 56 * unit}, kBlueSoft, 28 * unit);
  p.text({c.x + pad, c.yMax() - pad - 56 * unit, 56 * unit, 56 * unit}, "i", 34 * unit, kBlue, {}, true);
  if (s.page == Page::Main) {
    // y is the bottom edge and grows upwards. The title's box therefore runs from 200 up to 70
    // units below the padding, and the body's from 470 up to 210, which leaves 10 units between
    // them.
    p.text({c.x + pad, c.yMax() - pad - 200 * unit, c.width - 2 * pad, 130 * unit}, kTitle, 36 * unit, kInk, topLeft, true);
    p.text({c.x + pad, c.yMax() - pad - 470 * unit, c.width - 2 * pad, 260 * unit}, kBody, 26 * unit, kMuted, topLeft);
  } else {
    p.text({c.x + pad, c.yMax() - pad - 130 * unit, c.width - 2 * pad, 60 * unit}, kManageTitle, 36 * unit, kInk, topLeft, true);
    p.text({c.x + pad, c.yMax() - pad - 230 * unit, c.width - 2 * pad, 90 * unit}, kManageBody, 26 * unit, kMuted, topLeft);
  }
  for (const auto& item : layout.items) {
    const char* label = controlLabel(item);
    switch (item.control) {
      case Control::Close:
        p.text(item.rect, "\u00d7", 44 * unit, kMuted, {}, true);
        break;
      case Control::Consent:
      case Control::Confirm:
        button(p, item.rect, label, true, unit);
        break;
      case Control::DoNotConsent:
        button(p, item.rect, label, false, unit);
        break;
      case Control::ManageOptions:
      case Control::Back:
        p.text(item.rect, label, 28 * unit, kBlue, {}, true);
        break;
      case Control::Purpose: {
        const bool on = s.switches[static_cast<size_t>(item.purpose)];
        p.rect(item.rect, kBlueSoft, 18 * unit);
        // Starts 20 units in and ends 120 units before the row's right edge, 20 short of the
        // switch track.
        Rect labelRect{item.rect.x + 20 * unit, item.rect.y, item.rect.width - 140 * unit, item.rect.height};
        p.text(labelRect, label, 24 * unit, kInk, {engine::HorizontalAlign::Left, engine::VerticalAlign::Middle});
        Rect track{item.rect.xMax() - 100 * unit, item.rect.center().y - 22 * unit, 80 * unit, 44 * unit};
        p.rect(track, on ? kBlue : kSwitchOff, 22 * unit);
        // The 36-unit knob keeps a 4-unit margin in the 80-unit track: off it starts at 4, on it
        // starts at 40 and ends at 76.
        float knobX = on ? track.xMax() - 40 * unit : track.x + 4 * unit;
        p.rect({knobX, track.y + 4 * unit, 36 * unit, 36 * unit}, kWhite, 18 * unit);
        break;
      }
      case Control::None:
        break;
    }
  }
}

// Carries out a completed tap. Page and switch changes show at the next paint; the sandbox's
// answer and dismiss calls do nothing if the form has already gone.
void act(FormState& s, const FormLayout::Item& item) {
  switch (item.control) {
    case Control::Close:
      s.sandbox->dismiss();
      break;
    case Control::Consent:
      s.sandbox->answer(Choice::Consent);
      break;
    case Control::DoNotConsent:
      s.sandbox->answer(Choice::DoNotConsent);
      break;
    case Control::ManageOptions:
      s.page = Page::Manage;
      break;
    case Control::Back:
      s.page = Page::Main;
      break;
    case Control::Purpose:
      s.switches[static_cast<size_t>(item.purpose)] = !s.switches[static_cast<size_t>(item.purpose)];
      break;
    case Control::Confirm:
      // The only answer that sends the switches; for the other two the sandbox sets each purpose
      // from the choice itself.
      s.sandbox->answer(Choice::Custom, s.switches);
      break;
    case Control::None:
      break;
  }
}

/// Takes every pointer event while a form shows; a press and release on one control acts.
bool pointer(FormState& s, engine::Runtime& rt, const engine::PointerEvent& e) {
  if (!s.refresh()) return false;
  const FormLayout layout = layoutForm(rt.screenSize(), s.page);
  const FormLayout::Item* hit = layout.hit(e.position);
  if (e.kind == engine::PointerEvent::Kind::Down) {
    // Stored as a copy, because the layout is rebuilt for each event and a pointer into it would
    // dangle by the time of the release.
    s.pressed = hit ? std::optional(*hit) : std::nullopt;
  } else if (e.kind == engine::PointerEvent::Kind::Up) {
    // All switches share Control::Purpose, so the purpose index must match too: pressing switch 0
    // and releasing on switch 1 does nothing. For other controls both indices are -1.
    if (hit && s.pressed && s.pressed->control == hit->control && s.pressed->purpose == hit->purpose) act(s, *hit);
    s.pressed.reset();
  } else if (e.kind == engine::PointerEvent::Kind::Cancel) {
    s.pressed.reset();
  }
  // Misses count as taken too, so a tap on the backdrop neither reaches the game nor closes the
  // form.
  return true;
}

}  // namespace

// Returns the first match in list order, or null. The pointer is into items, so it is valid only
// while this layout lives unchanged.
const FormLayout::Item* FormLayout::hit(Vec2 p) const {
  for (const Item& i : items)
    if (i.rect.contains(p)) return &i;
  return nullptr;
}

// Computes the rectangles for one page from the screen size alone, with no stored state. On a 720
// by 1280 screen unit is 1 and the card is 640 by 900 at (40, 190).
FormLayout layoutForm(Vec2 screen, FormLayout::Page page) {
  const float unit = screen.x / 720.0f;
  FormLayout l;
  const float w = 640 * unit, h = 900 * unit;
  l.card = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
  const Rect& c = l.card;
  const float pad = 36 * unit;
  const float bw = c.width - 2 * pad, bh = 84 * unit;
  l.items.push_back({Control::Close, {c.xMax() - 90 * unit, c.yMax() - 90 * unit, 70 * unit, 70 * unit}});
  if (page == FormLayout::Page::Main) {
    // Buttons stack upwards from the card's bottom padding in steps of 104 units (84 high plus a
    // 20 gap), putting their lower edges at 36, 140 and 244.
    l.items.push_back({Control::Consent, {c.x + pad, c.y + pad + 2 * (bh + 20 * unit), bw, bh}});
    l.items.push_back({Control::DoNotConsent, {c.x + pad, c.y + pad + bh + 20 * unit, bw, bh}});
    l.items.push_back({Control::ManageOptions, {c.x + pad, c.y + pad, bw, bh}});
  } else {
    // The switches sit between the page's text and the confirm button, clear of both.
    const float rowH = 84 * unit, gap = 12 * unit, top = c.yMax() - pad - 240 * unit;
    // Rows go downwards in steps of 96 units. Between top and the confirm button's upper edge lie
    // 400 units: four rows need 372, but a fifth would run into the button.
    for (size_t i = 0; i < kPurposes.size(); ++i)
      l.items.push_back({Control::Purpose, {c.x + pad, top - static_cast<float>(i + 1) * rowH - static_cast<float>(i) * gap, bw, rowH},
                         static_cast<int>(i)});
    l.items.push_back({Control::Confirm, {c.x + pad, c.y + pad + bh + 20 * unit, bw, bh}});
    l.items.push_back({Control::Back, {c.x + pad, c.y + pad, bw, bh}});
  }
  return l;
}

const char* controlLabel(const FormLayout::Item& item) {
  switch (item.control) {
    case Control::Close:
      return "Close";
    case Control::Consent:
      return "Consent";
    case Control::DoNotConsent:
      return "Do not consent";
    case Control::ManageOptions:
      return "Manage options";
    case Control::Confirm:
      return "Confirm choices";
    case Control::Back:
      return "Back";
    case Control::Purpose:
      // The index is checked because an Item's purpose defaults to -1, which would read outside
      // the table.
      return item.purpose >= 0 && static_cast<size_t>(item.purpose) < kPurposes.size() ? kPurposes[static_cast<size_t>(item.purpose)] : "";
    case Control::None:
      break;
  }
  return "";
}

// Both handlers share one state. They hold the runtime by plain pointer, which works because they
// live in that runtime's own overlay layer.
FormsInWindow showFormsInWindow(engine::Runtime& runtime, std::shared_ptr<SandboxConsent> sandbox) {
  auto state = std::make_shared<FormState>();
  state->sandbox = std::move(sandbox);
  engine::Runtime* rt = &runtime;
  FormsInWindow shown;
  shown.overlay = runtime.system<engine::OverlayLayer>().addModal(
      [state](engine::OverlayPainter& p) { paint(p, *state); },
      [state, rt](const engine::PointerEvent& e) { return pointer(*state, *rt, e); });
  // The overlay owns the state: once the runtime and its overlays are gone, no form shows.
  shown.onScreen = [weak = std::weak_ptr<FormState>(state)](Vec2 screen) -> std::optional<FormLayout> {
    // A weak reference lets the caller keep onScreen for as long as it likes without prolonging
    // the life of the state or the sandbox.
    auto s = weak.lock();
    if (!s || !s->refresh()) return std::nullopt;
    return layoutForm(screen, s->page);
  };
  return shown;
}

}  // namespace sdk::consent::sandbox
