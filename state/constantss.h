#pragma once
// The saved game state's vocabulary: every preference key the game reads or writes, the string
// values it stores, and the process-wide flags of `Constantss`.
//
// Keys are case-sensitive and used exactly as written. Integer keys read 0 when missing, string
// keys the empty string. Nothing here touches the store itself; callers read and write it at the
// moment they act and cache nothing across frames.
#include <string>

struct Constantss {
  // ---- preference keys (integer unless marked)
  /// Level index of the level to play (0-based; the player sees it plus one).
  static constexpr const char* kLevel1 = "Level1";
  /// Unlocked index: the highest level index level selection lets the player open.
  static constexpr const char* kLevel1Unlocked = "Level1_Unlocked";
  /// Mode of the level scene: 0 plays "Level1" (the only mode in which the level advance acts),
  /// 1 plays "Level2".
  static constexpr const char* kModeNo = "ModeNo";
  /// Level index played instead of "Level1" when "ModeNo" is 1.
  static constexpr const char* kLevel2 = "Level2";
  /// When not 0, the menu's rewarded unlock does not raise the unlocked index.
  static constexpr const char* kMode = "Mode";
  /// Coin balance, shown as the decimal value followed by " $".
  static constexpr const char* kTotalCash = "TotalCash";
  /// Reward index of the next rewarded video: 0 unlocks the next level, 1 pays the slider's coins.
  static constexpr const char* kReward = "Reward";
  /// 1: the menu opens on level selection; anything else: on its main panel.
  static constexpr const char* kMainMenu = "MainMenu";
  /// 1 once the level scene has started; written as 1 at every level screen start.
  static constexpr const char* kFirstTime = "FirstTIme";
  /// 1 once the tutorial hand has been shown.
  static constexpr const char* kTutorial = "Tutorial";
  /// Interstitial rotation counter on level completion, cycling 0, 1, 2.
  static constexpr const char* kLoop = "loop";
  /// String: kMusicOn or kMusicOff, the last choice of the music switch.
  static constexpr const char* kMusic = "Music";
  /// String: kVibrationOn or kVibrationOff. Only exactly kVibrationOn vibrates.
  static constexpr const char* kVibration = "Vibration";
  /// 1 while a loading panel is open, 0 after it closes.
  static constexpr const char* kNotPause = "NotPause";
  /// Ads-disabled flag: 1 turns off every format but rewarded videos.
  static constexpr const char* kRemoveAds = "RemoveAds";
  /// 1 once the first-run consent screen was accepted, 0 again after a withdrawal.
  static constexpr const char* kConsentAd = "ConsentAd";

  // ---- stored string values
  static constexpr const char* kMusicOn = "MusicOn";
  static constexpr const char* kMusicOff = "MusicOff";
  static constexpr const char* kVibrationOn = "VibrationOn";
  static constexpr const char* kVibrationOff = "VibrationOff";

  // ---- process-wide flags, in memory only, reset at every start of the app
  static inline std::string adsRemoteConfigStatus = "1";
  static inline bool isGamePaused = false;
  /// True while an interstitial covers the screen.
  static inline bool isAdPlaying = false;
  static inline bool showInterstitial = true;
  static inline bool ChangeMode = true;
};
