#pragma once
// Where game code finds the consent SDK of its runtime. The executable (or a test) chooses an
// implementation and installs it before the first scene loads; game code only asks for it.
#include <memory>

#include "sdk/consent/consent_information.h"

namespace engine {
class Runtime;
}

namespace sdk::consent {

/// Installs the consent SDK of `runtime`, replacing the one installed before (null removes it).
/// The runtime keeps it until it is destroyed itself.
void install(engine::Runtime& runtime, std::shared_ptr<ConsentInformation> sdk);
/// The installed consent SDK, or null when none is.
std::shared_ptr<ConsentInformation> installed(engine::Runtime& runtime);

}  // namespace sdk::consent
