/*
 * Turns event values into console lines. GA_Log looks a value up in a table of names built once on
 * first use, where an empty entry means the event stays quiet; the offline event skips that table
 * and writes its own line. To fill an entry, silent is asked first, then fixedName, and only what
 * remains is parsed by ruleName, which consumes the enumerator's spelling from left to right.
 */
#include "ads/admob_ga_helper.h"

#include <array>
#include <string>

#include "engine/console.h"
#include "engine/registry.h"

namespace {

using E = AdmobGAEvents;

constexpr std::string_view kOfflineLine = "ZQ >> Admob_iad_ShowCall_Offline";

// The ranges depend on the numeric order of the enumerators, and the second has no upper end, so a
// value numbered above LoadApp_Open_HighEcpm is silent too. ruleName would turn
// RewardedAdLoaded_M_Ecpm into "Admob_rAd_Loaded_M_Ecpm"; only this check keeps it quiet.
bool silent(E e) {
  auto i = static_cast<int32_t>(e);
  if (i >= static_cast<int32_t>(E::SmallBannerClicked) && i <= static_cast<int32_t>(E::MediumBannerClosed_L_Ecpm)) return true;
  if (i >= static_cast<int32_t>(E::LoadApp_Open_HighEcpm)) return true;
  switch (e) {
    case E::LoadRewardedInterstitialAd:
    case E::RewardedAdLoaded_M_Ecpm:
    case E::RewardedAdLoaded_L_Ecpm:
    case E::ShowRewardedInterstitialAd:
    case E::RewardedInterstitialAdWillDisplay:
    case E::RewardedInterstitialAdDisplayed:
    case E::RewardedAdReward_L_ECPM:
    case E::RewardedInterstitialAdReward:
    case E::RewardedInterstitialAdClosed:
    case E::SmallBannerOflline:
    case E::RewardOFline:
      return true;
    default:
      return false;
  }
}

std::string_view fixedName(E e) {
  switch (e) {
    case E::Initializing: return "Admob_Initializing";
    case E::Initialized: return "Admob_Initialized";
    case E::AdaptersInitialized: return "Admob_Adapters_Initialized";
    case E::AdaptersNotInitialized: return "Admob_Adapters_NotInitialized";
    case E::RewardedAdFailedToShow: return "Admob_rAd_RewardFailedToShow";
    default: return {};
  }
}

// Consumes the prefix only on a match, so a failed try leaves s intact for the next candidate.
bool eat(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The rule applied to an enumerator's name; empty when the name does not fit it.
std::string ruleName(std::string_view e) {
  struct Word {
    std::string_view word, code;
  };
  static constexpr Word kFormats[] = {{"SmallAdaptiveBanner", "AB"}, {"SmallSmartBanner", "SMB"}, {"SmallBanner", "SB"},
                                      {"MediumBanner", "MB"},        {"Interstitial", "iAd"},     {"Video", "vAd"},
                                      {"Rewarded", "rAd"}};
  static constexpr std::string_view kSteps[] = {"Loaded",      "WillDisplay", "Displayed", "NoInventory",
                                                "Started",     "Reward",      "Clicked",   "Closed"};
  static constexpr Word kTiers[] = {{"High", "H"}, {"Medium", "M"}, {"Low", "L"}, {"low", "L"},
                                    {"H_", "H"},   {"M_", "M"},     {"L_", "L"}};

  // A leading verb fixes the step here; otherwise it stays empty and is read after the format.
  std::string_view step = eat(e, "Load") ? "Request" : eat(e, "Show") ? "ShowCall" : "";
  const Word* format = nullptr;
  for (const Word& f : kFormats)
    if (eat(e, f.word)) {
      format = &f;
      break;
    }
  if (!format) return {};
  eat(e, "Ad");
  if (step.empty()) {
    for (std::string_view s : kSteps)
      if (eat(e, s)) {
        step = s;
        break;
      }
    if (step.empty()) return {};
  }
  std::string name = "Admob_" + std::string(format->code) + "_" + std::string(step);
  // Anything left over after Clicked means the name does not fit.
  if (step == "Clicked") return e.empty() ? name : std::string{};
  // The separator is optional, so a tier is found both directly after the step and after an
  // underscore.
  eat(e, "_");
  const Word* tier = nullptr;
  for (const Word& t : kTiers)
    if (eat(e, t.word)) {
      tier = &t;
      break;
    }
  if (!tier) return {};
  bool upperSuffix = format->code == "vAd" && step == "Loaded";
  return name + "_" + std::string(tier->code) + (upperSuffix ? "_ECPM" : "_Ecpm");
}

const std::array<std::string, kAdmobGAEventCount>& eventNames() {
  static const auto table = [] {
    std::array<std::string, kAdmobGAEventCount> t;
    for (int32_t i = 0; i < kAdmobGAEventCount; ++i) {
      auto e = static_cast<E>(i);
      // A skipped entry keeps its empty string, which GA_Log reads as nothing to write.
      if (e == E::InterstialOffline || silent(e)) continue;
      std::string_view s = fixedName(e);
      // ruleName alone would give nothing for RewardedAdFailedToShow, as no step word matches
      // "FailedToShow".
      t[static_cast<size_t>(i)] = s.empty() ? ruleName(enumeratorName(e)) : std::string(s);
    }
    return t;
  }();
  return table;
}

}  // namespace

void AdmobGA_Helper::LogGAEvent(engine::Console& console, std::string_view log) { console.log(log); }

void AdmobGA_Helper::GA_Log(engine::Console& console, AdmobGAEvents log) {
  if (log == E::InterstialOffline) {
    console.log(kOfflineLine);
    return;
  }
  auto i = static_cast<int32_t>(log);
  // Must precede the lookup, since the value indexes the array directly.
  if (i < 0 || i >= kAdmobGAEventCount) return;
  const std::string& name = eventNames()[static_cast<size_t>(i)];
  if (!name.empty()) LogGAEvent(console, name);
}

void registerAdmobGAHelper(engine::TypeRegistry& registry) { registry.add<AdmobGA_Helper>("AdmobGA_Helper"); }
