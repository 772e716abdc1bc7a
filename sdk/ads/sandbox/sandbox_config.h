#pragma once
// What the sandbox ad network does, read from a JSON file (assets/ads/sandbox.json by default).
//
//   {
//     "seed": 7,                                  random choices (fill, latency, failures)
//     "initDelay": 0.4,                           seconds until initialize() completes
//     "adapters": [ {"className": "...", "ready": true, "description": "...", "latencyMillis": 12}, ... ],
//     "units": { "banner": ["id", ...], "mediumRectangle": [...], "interstitial": [...],
//                "rewarded": [...], "appOpen": [...] },   the ad unit ids the network knows
//     "fill": { "banner": 1, "mediumRectangle": 1, "interstitial": 1, "rewarded": 1, "appOpen": 1 },
//     "latency": [0.2, 0.8],                      load latency range, seconds
//     "networkErrorRate": 0,                      share of loads that fail with the network error
//     "showFailureRate": 0,                       share of shows that fail
//     "errors": { "noFill": "...", "network": "...", "unknownUnit": "... {id} ...",
//                 "showFailed": "...", "alreadyShown": "..." },
//     "paid": { "currency": "USD", "banner": 400, "mediumRectangle": 900, "interstitial": 9000,
//               "rewarded": 14000, "appOpen": 6000 },      values in micros
//     "rewardedVideoSeconds": 15,
//     "closeAfterSeconds": 5,                     when the close button of the other formats comes
//     "reward": { "type": "coins", "amount": 10 },
//     "workers": 1                                threads that deliver callbacks
//   }
//
// Every key may be left out (the defaults below). A file that is not valid JSON, an unknown key,
// a value of the wrong kind or out of range is rejected with one SandboxConfigError naming the
// file and the place; nothing of a rejected file is used.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sdk::ads::sandbox {

enum class Format { Banner, MediumRectangle, Interstitial, Rewarded, AppOpen };
inline constexpr int kFormatCount = 5;
/// "banner", "mediumRectangle", "interstitial", "rewarded", "appOpen".
const char* formatKey(Format f);

struct AdapterConfig {
  std::string className;
  bool ready = true;
  std::string description;
  int latencyMillis = 0;
};

struct SandboxConfig {
  uint64_t seed = 1;
  double initDelay = 0.4;
  std::vector<AdapterConfig> adapters;
  std::array<std::vector<std::string>, kFormatCount> units;
  std::array<double, kFormatCount> fill{1, 1, 1, 1, 1};
  double latencyMin = 0.2;
  double latencyMax = 0.8;
  double networkErrorRate = 0;
  double showFailureRate = 0;
  std::string noFillMessage = "No fill.";
  std::string networkErrorMessage = "Network error: the request timed out.";
  /// "{id}" is replaced by the unit id.
  std::string unknownUnitMessage = "Ad unit '{id}' is not known to this network.";
  std::string showFailedMessage = "The ad could not be shown.";
  std::string alreadyShownMessage = "The ad has already been shown.";
  std::string currency = "USD";
  std::array<int64_t, kFormatCount> paid{400, 900, 9000, 14000, 6000};
  double rewardedVideoSeconds = 15;
  double closeAfterSeconds = 5;
  std::string rewardType = "coins";
  double rewardAmount = 10;
  int workers = 1;

  const std::vector<std::string>& unitsOf(Format f) const { return units[static_cast<size_t>(f)]; }
  double fillOf(Format f) const { return fill[static_cast<size_t>(f)]; }
  int64_t paidOf(Format f) const { return paid[static_cast<size_t>(f)]; }
};

class SandboxConfigError : public std::runtime_error {
 public:
  explicit SandboxConfigError(const std::string& what) : std::runtime_error(what) {}
};

/// Reads a config file. Throws SandboxConfigError ("FILE: at /fill/banner: expected a number
/// from 0 to 1", "FILE: line 3, column 9: invalid JSON: ...", "FILE: cannot be read").
SandboxConfig loadSandboxConfig(const std::string& path);
/// The same for text already read; `label` names it in errors.
SandboxConfig parseSandboxConfig(const std::string& text, const std::string& label);

/// The short switch of the command line: "fill" (everything fills, nothing fails), "nofill"
/// (every load comes back without an ad), "flaky" (half the loads fill, some fail on the
/// network, some shows fail) or "off" (no adapter reports ready: no ad is ever loaded).
enum class Mode { Fill, NoFill, Flaky, Off };
std::optional<Mode> parseMode(const std::string& s);
/// Applies a mode on top of a config.
void applyMode(SandboxConfig& config, Mode mode);

}  // namespace sdk::ads::sandbox
