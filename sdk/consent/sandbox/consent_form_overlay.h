#pragma once
// The consent sandbox's form in the window: a modal overlay over the game with a title, a short
// text, "Consent", "Do not consent" and "Manage options" (a switch per purpose and a confirm),
// and a close mark that dismisses the form without an answer. While a form is on screen the
// overlay takes the pointer; an answer goes to the sandbox, which stores it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/rect.h"
#include "sdk/consent/sandbox/sandbox_consent.h"

namespace engine {
class Runtime;
}

namespace sdk::consent::sandbox {

/// The form's controls, laid out for a screen size (pixels, origin bottom-left).
struct FormLayout {
  enum class Page { Main, Manage };
  enum class Control { None, Close, Consent, DoNotConsent, ManageOptions, Purpose, Confirm, Back };
  struct Item {
    Control control;
    engine::Rect rect;
    int purpose = -1;  ///< for Purpose
  };
  engine::Rect card;
  std::vector<Item> items;
  /// The control under a point, with its purpose index.
  const Item* hit(engine::Vec2 p) const;
};
FormLayout layoutForm(engine::Vec2 screen, FormLayout::Page page);
/// What the player reads on a control: its label, a purpose's text for its switch, "Close" for
/// the close mark.
const char* controlLabel(const FormLayout::Item& item);

/// The form's overlay in the window.
struct FormsInWindow {
  int overlay = 0;  ///< the overlay id
  /// The controls on screen for a screen size: the layout of the page the form is on, nothing
  /// while no form shows.
  std::function<std::optional<FormLayout>(engine::Vec2 screen)> onScreen;
};

/// Adds the form's overlay to the runtime's overlay layer (drawn by the window's renderer).
FormsInWindow showFormsInWindow(engine::Runtime& runtime, std::shared_ptr<SandboxConsent> sandbox);

}  // namespace sdk::consent::sandbox
