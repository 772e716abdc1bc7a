#pragma once
// `VexlotUiManager`: the level scene's screen layer. Sets up the heads-up texts when the level
// screen starts and runs every screen around play: level complete, level failed, pause and
// resume, restart, the two ways home, and the level screen's side of the watch-video coin reward.
// One instance per level scene; all object fields are scene wiring.
#include <cstdint>
#include <string>

#include "engine/ref.h"
#include "engine/routine.h"
#include "gameplay/level_screen.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

class VexlotUiManager : public LevelScreen {
 public:
  /// The live level screen; set before its first frame. `if (VexlotUiManager::instance)` asks
  /// whether a level screen is live.
  static engine::Ref<VexlotUiManager> instance;

  // ---- editor fields, in the editor's order
  engine::Ref<engine::Object> pauseBtn;        ///< hidden when the level completes
  engine::Ref<engine::Object> nextBtn;         ///< shown 6 s after completion
  engine::Ref<engine::Object> coinBar;         ///< coin balance bar
  engine::Ref<engine::Object> btnClickSound;   ///< carries the AudioSource of the button click
  engine::Ref<engine::Object> moveTextParent;  ///< holder of the moves counter
  engine::Ref<engine::Object> levelComplete;   ///< root of the complete screen
  engine::Ref<engine::Object> completepanel;   ///< inner complete panel, shown 3 s after completion
  engine::Ref<engine::Object> levelFailed;     ///< failed screen
  engine::Ref<engine::Object> loadfail;        ///< loading panel opened with the failed screen
  engine::Ref<engine::Object> levelPause;      ///< pause screen
  engine::Ref<engine::Object> doubleRoadMapPanel;    ///< shown by the level at level index 8
  engine::Ref<engine::Object> LoadingPanel;          ///< loading panel ending in an interstitial
  engine::Ref<engine::Object> loadinNointerstitial;  ///< loading panel without one
  engine::Ref<engine::Object> Loading_reward;        ///< rewarded loading panel
  engine::Ref<engine::Object> TutotialHand;    ///< child 0: first hint, child 1: second hint
  engine::Ref<engine::Object> watchvideoBtn;   ///< watch-video button of the complete screen
  engine::Ref<engine::Object> coinsGroup;      ///< shown when the coin reward arrives
  engine::Ref<engine::Text> moveText;          ///< moves left (written by the level manager)
  engine::Ref<engine::Text> coinText;          ///< coin balance, "N $"
  engine::Ref<engine::Text> levelText;         ///< level number (level index + 1)
  engine::Ref<engine::Object> GameManager;     ///< carries the VexlotManager behaviour
  engine::Ref<engine::Object> levelCamera;     ///< switched on for the complete screen
  int32_t rewardCash = 0;                      ///< coins of the coin reward; the slider sets it
  engine::Ref<engine::Object> XrewadSlider;    ///< the reward slider
  /// The coin group's amount ("+150 $"); after the coin reward it reads all the level paid
  /// (optional).
  engine::Ref<engine::Text> coinsAmount;

  // ---- what play asks of the level screen (LevelScreen); each throws SetupError when unset
  engine::Object& movesHolder() override;     ///< moveTextParent
  engine::Text& movesLabel() override;        ///< moveText
  engine::Object& doubleRoadPanel() override;  ///< doubleRoadMapPanel
  engine::Object& tutorialHand() override;    ///< TutotialHand

  /// Start of the level screen: publishes `instance` (and `LevelScreen::current`), writes "FirstTIme" 1, reports
  /// "_Startlevel_<index>", at level index 0 writes "Vibration" "VibrationOff" every time (whatever
  /// the player chose) and shows the first tutorial hint once ("Tutorial" 0 -> 1), then shows
  /// coins and level number.
  void onStart() override;

  /// The level is won: +150 coins (saturating at the int32 maximum), "_Completelevel_<index>",
  /// music off, pause button and coin bar off, the loading panel the "loop" rotation picks on,
  /// level camera on, moves off, complete screen on. After 3 s: the plain loading panel off (when
  /// it was used), "loop" + 1, complete panel and coin bar on; after 6 s: Next on.
  /// Does nothing once the level has failed or was already completed in this scene.
  void KR_LevelComplete() override;
  /// The level is lost: failed screen and its loading panel on, moves off, and 1 s later
  /// `ToLeveFail`. Changes no saved key. Does nothing after completion or a first failure.
  void KR_LevelFailed() override;
  /// Delayed call of KR_LevelFailed: reports "_Faillevel_<index>".
  void ToLeveFail();
  /// Next on the complete screen: "MainMenu" 1, level advance, menu scene. No click sound.
  void OnNextMove();
  /// Home on the complete screen: click, "MainMenu" 0, level advance, menu scene, time scale 1.
  void KR_CompleteHome();
  /// Pause: click, pause screen on, the VexlotManager on GameManager disabled, time scale 0.
  void KR_LevelPause();
  /// Resume: time scale 1, click, pause screen off, the VexlotManager enabled again.
  void KR_LevelResume();
  /// Restart: time scale 1, click, the level scene again when "ModeNo" is 0 or 1.
  void KR_RestartLevel();
  /// Home on the pause (or failed) screen: time scale 1, click, "MainMenu" 0, menu scene.
  void KR_PauseHome();
  /// A watch-video button: "Reward" = index, rewarded loading panel on, coin bar and coin group off.
  void OnWatchVideoBtn(int index);
  /// The coin reward was earned: LoadingPanel and watch-video button off, coin bar on; 1 s later
  /// the balance grows by `rewardCash`, the coin group's amount reads the completion's coins and
  /// the reward's together, then the coin group on, watch-video button and slider off.
  void OnWatchVideoReward();

  /// Whether KR_LevelFailed ran in this scene.
  bool hasFailed() const { return failed_; }
  /// Whether KR_LevelComplete ran in this scene.
  bool hasCompleted() const { return completed_; }

  /// Sends an analytics event when the analytics handler is live.
  void report(const std::string& event);

  static constexpr int32_t kCompletionCoins = 150;

 private:
  engine::Routine completeScreen();
  engine::Routine coinReward();
  void playClick();

  /// A level that failed no longer completes, and one that completed neither fails nor pays twice.
  bool failed_ = false;
  bool completed_ = false;
};

/// Registers "VexlotUiManager" with its fields and button methods.
void registerVexlotUiManager(engine::TypeRegistry& registry);
