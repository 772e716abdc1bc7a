/*
 * Builds the sandbox ad network from a config file plus an optional mode override, and turns its
 * running totals into short reports of what was new. The network gets callbacks that look up
 * consent and write to the console through the runtime, so the runtime must outlive them.
 */
#include "app/lib/ad_network.h"

#include "sdk/consent/consent_service.h"
#include "sdk/consent/sandbox/sandbox_consent.h"

namespace app {

std::shared_ptr<sdk::ads::sandbox::SandboxAdNetwork> installAdNetwork(engine::Runtime& rt, const AdNetworkChoice& choice) {
  namespace sb = sdk::ads::sandbox;
  const std::string file = choice.configFile.empty() ? rt.assetPath("ads/sandbox.json") : choice.configFile;
  sb::SandboxConfig config = sb::loadSandboxConfig(file);
  if (!choice.mode.empty()) {
    auto mode = sb::parseMode(choice.mode);
    // Thrown before the install call below, so a bad mode leaves the runtime's ad network as it
    // was.
    if (!mode) throw sb::SandboxConfigError("--ads: expected fill, nofill, flaky or off, found \"" + choice.mode + "\"");
    sb::applyMode(config, *mode);
  }
  sb::SandboxOptions options;
  options.autoFinish = !choice.window;
  // What the consent service left on the device, read as an ad SDK reads its consent SDK's answer.
  engine::Runtime* runtime = &rt;
  options.consent = [runtime] {
    sb::ConsentSignals signals;
    // Looked up anew on each call, so a later answer or a replaced service is seen; with no
    // sandbox consent service installed, the signals keep their defaults.
    if (auto consent = std::dynamic_pointer_cast<sdk::consent::sandbox::SandboxConsent>(sdk::consent::installed(*runtime))) {
      signals.consentApplies = consent->storedConsentApplies();
      signals.purposeConsents = consent->storedPurposes();
    }
    return signals;
  };
  options.log = [runtime](const std::string& line) { runtime->console().log(line); };
  return sb::SandboxAdNetwork::install(rt, std::move(config), options);
}

std::function<std::string()> adsShownReport(std::shared_ptr<sdk::ads::sandbox::SandboxAdNetwork> network) {
  namespace sb = sdk::ads::sandbox;
  struct Seen {
    int counts[5] = {};
  };
  // Shared, so copies of the returned function advance one common baseline.
  auto seen = std::make_shared<Seen>();
  return [network, seen] {
    struct Kind {
      sb::Format format;
      bool banner;
      const char* one;
      const char* many;
    };
    static constexpr Kind kinds[] = {
        {sb::Format::AppOpen, false, "app-open ad", "app-open ads"},
        {sb::Format::Interstitial, false, "interstitial", "interstitials"},
        {sb::Format::Rewarded, false, "rewarded video", "rewarded videos"},
        {sb::Format::Banner, true, "banner", "banners"},
        {sb::Format::MediumRectangle, true, "medium rectangle", "medium rectangles"},
    };
    std::string out;
    for (const Kind& k : kinds) {
      const int now = k.banner ? network->appearances(k.format) : network->shown(k.format);
      // Indexed by the enum's value, so each format listed above must have a value below 5.
      int& before = seen->counts[static_cast<size_t>(k.format)];
      const int n = now - before;
      // Moved even when nothing is reported: totals of 3, then 5, then 5 give 3, 2 and nothing.
      before = now;
      if (n <= 0) continue;
      if (!out.empty()) out += ", ";
      out += std::to_string(n) + " " + (n == 1 ? k.one : k.many);
    }
    return out.empty() ? std::string("none") : out;
  };
}

}  // namespace app
