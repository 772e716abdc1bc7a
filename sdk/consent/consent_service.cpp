#include "sdk/consent/consent_service.h"

#include "engine/runtime.h"

namespace sdk::consent {

namespace {

/// Holds the runtime's consent SDK for the runtime's life.
class ConsentSlot final : public engine::FrameSystem {
 public:
  explicit ConsentSlot(engine::Runtime&) {}
  std::shared_ptr<ConsentInformation> sdk;
};

}  // namespace

void install(engine::Runtime& runtime, std::shared_ptr<ConsentInformation> sdk) { runtime.system<ConsentSlot>().sdk = std::move(sdk); }

std::shared_ptr<ConsentInformation> installed(engine::Runtime& runtime) {
  auto* slot = runtime.findSystem<ConsentSlot>();
  return slot ? slot->sdk : nullptr;
}

}  // namespace sdk::consent
