#pragma once
// The consent sandbox's form in the window (its own overlay draws it and takes the pointer), with
// each of its controls named for the page's scripts: "consent form: Consent", "consent form: Do
// not consent", "consent form: Manage options", "consent form: Close", and on the options page
// each purpose's switch by its text, "consent form: Confirm choices" and "consent form: Back".
#include <memory>

#include "engine/runtime.h"
#include "sdk/consent/sandbox/sandbox_consent.h"

namespace app {

void showConsentFormsInWindow(engine::Runtime& rt, std::shared_ptr<sdk::consent::sandbox::SandboxConsent> consent);

}  // namespace app
