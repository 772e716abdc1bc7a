#pragma once
// The countdown step shared by the three loading panels (LoadingDelay, InterstitialMatching,
// RewardedLoadingAds): a bar that fills in scaled game time and a percent label.
//
// Speed: each step adds frameTime x 0.1 x loadingTime to the bar, so an empty bar is full after
// 10 / loadingTime seconds at time scale 1 (1.2: 8.33 s, 5: 2 s, 8: 1.25 s, 9: 1.11 s).
#include <string>
#include <string_view>

namespace engine {
class Slider;
class Text;
}  // namespace engine

/// The label templates; "{0}" stands for the bar's percentage.
inline constexpr std::string_view kLoadingDelayLabel = "<size=25>{0}%</size>";
inline constexpr std::string_view kInterstitialMatchingLabel = "<size=150>{0}%</size>";
inline constexpr std::string_view kRewardedLoadingLabel = "<size=100>{0}%</size>";
/// What the label reads once a countdown has ended: no percent sign, no markup.
inline constexpr std::string_view kCountdownEndLabel = "0";

/// The template with its first "{0}" replaced by value x 100 rounded to a whole number (halves
/// away from zero).
std::string percentLabel(std::string_view labelTemplate, float value);

/// One step: adds frameTime x 0.1 x loadingTime to the bar (which clamps at 1), writes the label
/// from the template, and returns true when the bar now reads exactly 1.
bool stepCountdown(engine::Slider& bar, engine::Text& label, float frameTime, float loadingTime,
                   std::string_view labelTemplate);
