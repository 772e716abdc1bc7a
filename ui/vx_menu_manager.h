#pragma once
// `VX_MenuManager`: the menu scene (build index 1). Runs the main panel and the level-selection
// panel, the coin, level and moves texts, the level buttons with their open and locked states,
// the offer to open the next locked level with a rewarded video, the settings switches, and the
// start of a level 5 seconds after Play or a level button. One instance per menu scene; every
// object field is scene wiring (the level buttons, offers and moves table come from the shipped
// level list through the "menuLevels" generator, see ui/level_buttons.h).
//
// A level button has four children used by position: 0 the lock cover, 1 the open face, 2 a
// holder whose first child is the newest-level badge, 3 the current-level marker. Button i is
// open when i is at most the unlocked index ("Level1_Unlocked").
//
// Stored indices outside the buttons, offers or moves table (possible only with a store written
// by other means) are kept within them: the loops stop at the last button, and a missing moves
// entry leaves the moves text as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class AudioSource;
class Text;
class TypeRegistry;
}  // namespace engine

class VX_MenuManager : public engine::Behaviour {
 public:
  /// The live menu; set when the behaviour is created. Tests false once the menu scene is gone,
  /// so the level-unlock reward can ask `if (VX_MenuManager::instance)`.
  static engine::Ref<VX_MenuManager> instance;
  /// The ad manager found when the behaviour was created; dead or unset when there was none.
  engine::Ref<MediationHandler> mediation;

  // ---- editor fields, in the editor's order
  std::vector<engine::Ref<engine::Object>> VX_Levels;  ///< level buttons by level index
  std::vector<engine::Ref<engine::Object>> watchAd;    ///< parallel: the watch-video offer of each
  engine::Ref<engine::Object> mainMenuPanel;
  engine::Ref<engine::Object> levelSelectionPanel;  ///< carries the ScrollerHandler
  engine::Ref<engine::Object> adloading;            ///< loading panel opened with level selection
  engine::Ref<engine::Object> Rewardloading;        ///< rewarded loading panel
  engine::Ref<engine::Object> loadingPanel;         ///< shown while a level is about to start
  engine::Ref<engine::Object> SettingPanel;
  engine::Ref<engine::Object> musicOffButton;
  engine::Ref<engine::Object> musicOnButton;
  engine::Ref<engine::Object> vibrationOffButton;
  engine::Ref<engine::Object> vibrationOnButton;
  engine::Ref<engine::Object> btnClickSound;  ///< carries the AudioSource of the button click
  engine::Ref<engine::Object> WatchVideoPanel;
  engine::Ref<engine::AudioSource> bgMusic;   ///< menu music
  std::vector<int32_t> MoveToComplete;        ///< move budget by level index, for display
  engine::Ref<engine::Text> coinText;         ///< coin balance, "N $"
  engine::Ref<engine::Text> levelText;        ///< level number ("Level1" + 1)
  engine::Ref<engine::Text> moveText;         ///< moves of the newest open level

  /// Publishes `instance`, looks up the live MediationHandler and, when there is one and the
  /// device is online, shows the small banner at the bottom.
  void onCreate() override;
  /// Every activation (so also at scene start): coin text, LevelsUnlocked, level text, moves text
  /// (MoveToComplete at the unlocked index); then, when "MainMenu" is 1, level selection opens (its
  /// ScrollerHandler enabled, markers with limit 9), otherwise the main panel. Neither stored
  /// setting is read back: the switches show the scene's faces until pressed, and the music plays
  /// at the scene's volume.
  void onActivate() override;

  /// Open level selection: click, main panel off, level selection on, its ScrollerHandler
  /// enabled, `adloading` on, report "_MenuPlay_btn"; 8.4 s later (scaled) markers with limit 19.
  void OnLevelSelectionBtn();
  /// Back to the main panel: "MainMenu" 0, click, panels swapped, ScrollerHandler disabled, the
  /// marker at the unlocked index off when that index is at most 19.
  void OnLevelSelectionBack();
  /// Play: click, "Level1" = unlocked index, loading panel on, ToGamePlay 5 s later (scaled).
  void OnPlayBtn();
  /// A level button: click, "Level1" = Num, loading panel on, ToGamePlay 5 s later (scaled).
  void OnLevelClickedBtn(int Num);
  /// Reports "_Selectlevel_<Level1>" and loads the level scene (build index 2).
  void ToGamePlay();
  /// Click, watch-video panel on, ScrollerHandler disabled.
  void OnWatchVideo();
  /// Click, watch-video panel off.
  void OnWatchVideoBack();
  /// "Reward" = i, click, watch-video panel off, rewarded loading panel on.
  void OnWatchVideoBtn(int i);
  /// Click, settings panel on / off.
  void VX_SettingBn();
  void VX_SettingBassckBn();
  /// Click, then "MusicOn", "MusicOff", "VibrationOn" or "VibrationOff": stores the choice under
  /// "Music" or "Vibration", shows the matching switch face, and for music sets the menu music's
  /// volume to 1 or 0 (this menu's only: the level's music and the next menu's are untouched).
  /// Any other name does nothing more.
  void SettingBtnWorking(std::string ButtonName);
  /// The rewarded unlock: when "Mode" is 0 and a button exists beyond the unlocked index, the
  /// newest-level badge at the unlocked index goes off and the unlocked index goes up by one;
  /// then LevelsUnlocked, the ScrollerHandler enabled, markers with limit 19.
  void LevelSelectionAd();
  /// For every button from 0 to the unlocked index: open face on, lock cover off, clickable; at
  /// the unlocked index the newest-level badge on and the watch-video offer moved to the next
  /// button (none when it is the last one). Buttons above are left as they are.
  void LevelsUnlocked();

  /// Current-level markers with limit L: for every button i from 0 to the unlocked index with
  /// i <= L, the marker is on at the unlocked index and off below it.
  void setMarkers(int32_t limit);

  static constexpr double kStartDelay = 5.0;
  static constexpr int32_t kActivationMarkerLimit = 9;
  static constexpr int32_t kMarkerLimit = 19;

 private:
  engine::Routine selectionRoutine();
  void playClick();
  void setScroller(bool on);
  void report(const std::string& event);
  int32_t unlockedIndex() const;
  /// Buttons from 0 to the unlocked index that exist: one past the last to touch.
  size_t openEnd() const;
  engine::Object& button(size_t i) const;
};

/// Registers "VX_MenuManager" with its editor fields and button methods.
void registerVXMenuManager(engine::TypeRegistry& registry);
