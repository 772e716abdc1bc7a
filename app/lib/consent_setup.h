#pragma once
// The consent SDK the game runs with on this machine: the sandbox consent service, its store in
// the data directory, and (in the window) its form drawn as an overlay.
#include <memory>
#include <string>

#include "engine/runtime.h"
#include "sdk/consent/sandbox/sandbox_consent.h"

namespace app {

struct ConsentSettings {
  /// The device's own geography: "eea" or "other".
  std::string geography = "other";
  /// Forget the stored answer first.
  bool reset = false;
  bool failLoad = false;
  bool failShow = false;
};

/// Makes the sandbox (its store: dataDir/consent.db; ":memory:" for none) and installs it in the
/// runtime. Reachability is the runtime's device's. Throws std::runtime_error when the store
/// cannot be opened at all.
std::shared_ptr<sdk::consent::sandbox::SandboxConsent> installConsentSandbox(engine::Runtime& rt, const std::string& dataDir,
                                                                              const ConsentSettings& settings);

}  // namespace app
