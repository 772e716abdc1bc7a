/*
 * Drives what the player sees in a level by switching scene-wired objects on and off and by
 * storing values the menu scene reads later. Play reports its result through KR_LevelComplete or
 * KR_LevelFailed, and the flags completed_ and failed_ let the first result win. Completion pays
 * its coins at once and leaves the later steps to a timed routine. The stored level advances when
 * the player leaves the complete screen, so events sent before that carry the index of the level
 * just played.
 */
#include "ui/vexlot_ui_manager.h"

#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "gameplay/vexlot_manager.h"
#include "services/firebase_handler.h"
#include "state/constantss.h"
#include "state/level_progress.h"
#include "state/scene_index.h"


engine::Ref<VexlotUiManager> VexlotUiManager::instance;

namespace {

int32_t levelIndex(const engine::Prefs& prefs) { return prefs.getInt(Constantss::kLevel1); }

/// The complete screen uses the plain loading panel (no interstitial) for this state.
bool plainLoadingPanel(const engine::Prefs& prefs) {
  // At level index 1 the answer is true whatever the loop value; at index 5 a loop value of 0
  // gives false and 1 gives true.
  return levelIndex(prefs) < 2 || prefs.getInt(Constantss::kLoop) != 0;
}

}  // namespace

engine::Object& VexlotUiManager::movesHolder() { return *moveTextParent; }
engine::Text& VexlotUiManager::movesLabel() { return *moveText; }
engine::Object& VexlotUiManager::doubleRoadPanel() { return *doubleRoadMapPanel; }
engine::Object& VexlotUiManager::tutorialHand() { return *TutotialHand; }

void VexlotUiManager::onStart() {
  instance = this;
  current = this;
  engine::Prefs& p = prefs();
  p.setInt(Constantss::kFirstTime, 1);
  report("_Startlevel_" + std::to_string(levelIndex(p)));
  if (levelIndex(p) == 0) {
    // Every start of the first level turns vibration off, a choice the player made included.
    p.setString(Constantss::kVibration, Constantss::kVibrationOff);
    if (p.getInt(Constantss::kTutorial) == 0) {
      TutotialHand->child(0).setActive(true);
      p.setInt(Constantss::kTutorial, 1);
    }
  }
  coinText->setText(coinLabel(p.getInt(Constantss::kTotalCash)));
  levelText->setText(levelLabel(levelIndex(p)));
}

void VexlotUiManager::KR_LevelComplete() {
  if (failed_ || completed_) return;
  // Set before the payment, so a repeated call stops at the guard and the coins are paid once.
  completed_ = true;
  engine::Prefs& p = prefs();
  int32_t balance = addCoins(p, kCompletionCoins);
  report("_Completelevel_" + std::to_string(levelIndex(p)));
  if (VexlotManager::instance) VexlotManager::instance->GamePlayMusic->setActive(false);
  pauseBtn->setActive(false);
  coinBar->setActive(false);
  coinText->setText(coinLabel(balance));
  startRoutine(completeScreen());
  // Runs before the panel is chosen, while the routine is still in its first wait. From level
  // index 2 on, the value goes 0 (interstitial panel, then raised to 1), 1 (plain panel, then
  // raised to 2), 2 (reset to 0, interstitial panel again), so the two panels alternate. Without
  // the reset it would stay above 0 and pick the plain panel each time.
  if (p.getInt(Constantss::kLoop) >= 2) p.setInt(Constantss::kLoop, 0);
  if (plainLoadingPanel(p))
    loadinNointerstitial->setActive(true);
  else
    LoadingPanel->setActive(true);
  levelCamera->setActive(true);
  moveTextParent->setActive(false);
  levelComplete->setActive(true);
}

engine::Routine VexlotUiManager::completeScreen() {
  co_await engine::wait(3);
  engine::Prefs& p = prefs();
  // Asked before the loop value goes up, so it names the panel KR_LevelComplete opened; after the
  // increase a 0 would read as 1 and give the other answer.
  if (plainLoadingPanel(p)) loadinNointerstitial->setActive(false);
  p.setInt(Constantss::kLoop, p.getInt(Constantss::kLoop) + 1);
  completepanel->setActive(true);
  coinBar->setActive(true);
  co_await engine::wait(3);
  nextBtn->setActive(true);
}

void VexlotUiManager::KR_LevelFailed() {
  if (failed_ || completed_) return;
  failed_ = true;
  levelFailed->setActive(true);
  loadfail->setActive(true);
  moveTextParent->setActive(false);
  // The method is named by a string, which has to match the name registered at the end of the
  // file.
  invoke("ToLeveFail", 1);
}

void VexlotUiManager::ToLeveFail() { report("_Faillevel_" + std::to_string(levelIndex(prefs()))); }

void VexlotUiManager::OnNextMove() {
  prefs().setInt(Constantss::kMainMenu, 1);
  // The advance comes before the load because the menu reads the stored indices when it activates.
  // The 1 stored above makes it open on level selection.
  advanceLevel(prefs());
  runtime().loadScene(kMenuScene);
}

void VexlotUiManager::KR_CompleteHome() {
  playClick();
  prefs().setInt(Constantss::kMainMenu, 0);
  advanceLevel(prefs());
  runtime().loadScene(kMenuScene);
  runtime().setTimeScale(1);
}

void VexlotUiManager::KR_LevelPause() {
  playClick();
  levelPause->setActive(true);
  GameManager->require<VexlotManager>().setEnabled(false);
  // Stops scaled time, so waits and delayed calls stand still until KR_LevelResume,
  // KR_RestartLevel or KR_PauseHome sets the scale back to 1.
  runtime().setTimeScale(0);
}

void VexlotUiManager::KR_LevelResume() {
  runtime().setTimeScale(1);
  playClick();
  levelPause->setActive(false);
  GameManager->require<VexlotManager>().setEnabled(true);
}

void VexlotUiManager::KR_RestartLevel() {
  runtime().setTimeScale(1);
  playClick();
  int32_t mode = prefs().getInt(Constantss::kModeNo);
  if (mode == 0 || mode == 1) runtime().loadScene(kLevelScene);
}

void VexlotUiManager::KR_PauseHome() {
  runtime().setTimeScale(1);
  playClick();
  // Unlike KR_CompleteHome, this way home does not call advanceLevel, so the stored progress stays
  // as it was.
  prefs().setInt(Constantss::kMainMenu, 0);
  runtime().loadScene(kMenuScene);
}

void VexlotUiManager::OnWatchVideoBtn(int index) {
  prefs().setInt(Constantss::kReward, index);
  Loading_reward->setActive(true);
  coinBar->setActive(false);
  coinsGroup->setActive(false);
}

void VexlotUiManager::OnWatchVideoReward() {
  LoadingPanel->setActive(false);
  watchvideoBtn->setActive(false);
  coinBar->setActive(true);
  startRoutine(coinReward());
}

engine::Routine VexlotUiManager::coinReward() {
  co_await engine::wait(1);
  // rewardCash is read after the wait, so a value set within that second still counts. With 1150
  // coins after completion and a rewardCash of 300, the balance becomes 1450 and the amount reads
  // "+450 $"; the 150 in it was already paid by KR_LevelComplete.
  coinText->setText(coinLabel(addCoins(prefs(), rewardCash)));
  if (coinsAmount) coinsAmount->setText("+" + coinLabel(kCompletionCoins + rewardCash));
  coinsGroup->setActive(true);
  watchvideoBtn->setActive(false);
  XrewadSlider->setActive(false);
}

void VexlotUiManager::playClick() { btnClickSound->require<engine::AudioSource>().play(); }

void VexlotUiManager::report(const std::string& event) {
  if (FirebaseHandler::instance) FirebaseHandler::instance->LogEvent(event);
}

void registerVexlotUiManager(engine::TypeRegistry& registry) {
  // The strings are the names that scene wiring and buttons refer to, so they have to stay
  // unchanged even when a member is renamed.
  registry.add<VexlotUiManager>("VexlotUiManager")
      .field("pauseBtn", &VexlotUiManager::pauseBtn)
      .field("nextBtn", &VexlotUiManager::nextBtn)
      .field("coinBar", &VexlotUiManager::coinBar)
      .field("btnClickSound", &VexlotUiManager::btnClickSound)
      .field("moveTextParent", &VexlotUiManager::moveTextParent)
      .field("levelComplete", &VexlotUiManager::levelComplete)
      .field("completepanel", &VexlotUiManager::completepanel)
      .field("levelFailed", &VexlotUiManager::levelFailed)
      .field("loadfail", &VexlotUiManager::loadfail)
      .field("levelPause", &VexlotUiManager::levelPause)
      .field("doubleRoadMapPanel", &VexlotUiManager::doubleRoadMapPanel)
      .field("LoadingPanel", &VexlotUiManager::LoadingPanel)
      .field("loadinNointerstitial", &VexlotUiManager::loadinNointerstitial)
      .field("Loading_reward", &VexlotUiManager::Loading_reward)
      .field("TutotialHand", &VexlotUiManager::TutotialHand)
      .field("watchvideoBtn", &VexlotUiManager::watchvideoBtn)
      .field("coinsGroup", &VexlotUiManager::coinsGroup)
      .field("moveText", &VexlotUiManager::moveText)
      .field("coinText", &VexlotUiManager::coinText)
      .field("levelText", &VexlotUiManager::levelText)
      .field("GameManager", &VexlotUiManager::GameManager)
      .field("levelCamera", &VexlotUiManager::levelCamera)
      .field("rewardCash", &VexlotUiManager::rewardCash)
      .field("XrewadSlider", &VexlotUiManager::XrewadSlider)
      .field("coinsAmount", &VexlotUiManager::coinsAmount)
      .method("KR_LevelComplete", &VexlotUiManager::KR_LevelComplete)
      .method("KR_LevelFailed", &VexlotUiManager::KR_LevelFailed)
      .method("ToLeveFail", &VexlotUiManager::ToLeveFail)
      .method("OnNextMove", &VexlotUiManager::OnNextMove)
      .method("KR_CompleteHome", &VexlotUiManager::KR_CompleteHome)
      .method("KR_LevelPause", &VexlotUiManager::KR_LevelPause)
      .method("KR_LevelResume", &VexlotUiManager::KR_LevelResume)
      .method("KR_RestartLevel", &VexlotUiManager::KR_RestartLevel)
      .method("KR_PauseHome", &VexlotUiManager::KR_PauseHome)
      .method("OnWatchVideoBtn", &VexlotUiManager::OnWatchVideoBtn)
      .method("OnWatchVideoReward", &VexlotUiManager::OnWatchVideoReward);
}
