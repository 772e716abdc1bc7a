/*
 * Starts the consent form in the window and registers a named page spot for each control of its
 * two pages. The layouts built here serve to list the controls. Where a control is gets worked out
 * at lookup time, from the layout then on screen.
 */
#include "app/consent_overlay.h"

#include <string>

#include "engine/render/frame_driver.h"
#include "sdk/consent/sandbox/consent_form_overlay.h"

namespace app {

void showConsentFormsInWindow(engine::Runtime& rt, std::shared_ptr<sdk::consent::sandbox::SandboxConsent> consent) {
  namespace sb = sdk::consent::sandbox;
  const sb::FormsInWindow forms = sb::showFormsInWindow(rt, std::move(consent));
  // Every control of both pages gets a spot, found on screen only while its page shows.
  for (sb::FormLayout::Page page : {sb::FormLayout::Page::Main, sb::FormLayout::Page::Manage}) {
    // The rectangles for this screen size are not used later; the label, control and purpose are
    // what count.
    for (const sb::FormLayout::Item& item : sb::layoutForm(rt.screenSize(), page).items) {
      engine::render::addPageSpot(std::string("consent form: ") + sb::controlLabel(item),
                                  [onScreen = forms.onScreen, item](engine::Vec2 screen, engine::Vec2& out) {
                                    const auto layout = onScreen(screen);
                                    if (!layout) return false;
                                    for (const sb::FormLayout::Item& i : layout->items) {
                                      // Compares the purpose as well, to tell apart items that
                                      // share a control kind.
                                      if (i.control == item.control && i.purpose == item.purpose) {
                                        out = i.rect.center();
                                        return true;
                                      }
                                    }
                                    // Reached when the page now showing does not have this
                                    // control.
                                    return false;
                                  });
    }
  }
}

}  // namespace app
