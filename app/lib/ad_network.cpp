#include "app/lib/ad_network.h"

namespace app {

std::shared_ptr<sdk::ads::sandbox::SandboxAdNetwork> installAdNetwork(engine::Runtime& rt, const AdNetworkChoice& choice) {
  namespace sb = sdk::ads::sandbox;
  const std::string file = choice.configFile.empty() ? rt.assetPath("ads/sandbox.json") : choice.configFile;
  sb::SandboxConfig config = sb::loadSandboxConfig(file);
  if (!choice.mode.empty()) {
    auto mode = sb::parseMode(choice.mode);
    if (!mode) throw sb::SandboxConfigError("--ads: expected fill, nofill, flaky or off, found \"" + choice.mode + "\"");
    sb::applyMode(config, *mode);
  }
  sb::SandboxOptions options;
  options.autoFinish = !choice.window;
  return sb::SandboxAdNetwork::install(rt, std::move(config), options);
}

}  // namespace app
