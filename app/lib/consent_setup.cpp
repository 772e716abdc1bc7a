#include "app/lib/consent_setup.h"

#include "engine/device.h"
#include "engine/main_thread_queue.h"
#include "sdk/consent/consent_service.h"

namespace app {

std::shared_ptr<sdk::consent::sandbox::SandboxConsent> installConsentSandbox(engine::Runtime& rt, const std::string& dataDir,
                                                                              const ConsentSettings& settings) {
  namespace sandbox = sdk::consent::sandbox;
  sandbox::SandboxOptions o;
  o.geography = sandbox::parseGeography(settings.geography).value_or(sandbox::Geography::Other);
  o.storePath = dataDir == ":memory:" ? dataDir : dataDir + "/consent.db";
  o.reset = settings.reset;
  o.failLoad = settings.failLoad;
  o.failShow = settings.failShow;
  // Asked when an update is requested, which the game does from the main thread.
  o.online = [&rt] { return rt.device().online(); };
  // The sandbox's notes reach the console from the main thread; the runtime outlives the sandbox
  // it holds.
  o.log = [&rt](const std::string& line) { rt.mainThread().post([&rt, line] { rt.console().log(line); }); };
  auto consent = std::make_shared<sandbox::SandboxConsent>(std::move(o));
  sdk::consent::install(rt, consent);
  return consent;
}

}  // namespace app
