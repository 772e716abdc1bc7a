/*
 * Shows the menu from stored progress and turns button presses into stored values and scene loads.
 * Activation reads the coins, the level played last and the unlocked index, paints the level
 * buttons and picks the panel to open. Play and the level buttons both store the chosen level,
 * show the loading panel and meet in ToGamePlay after a delay, so the store carries the choice
 * into the level scene. A rewarded unlock raises the unlocked index and paints the buttons again
 * through the same methods.
 */
#include "ui/vx_menu_manager.h"

#include <algorithm>

#include "ads/ad_position.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/setup_error.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "services/firebase_handler.h"
#include "state/constantss.h"
#include "state/level_progress.h"
#include "state/scene_index.h"
#include "ui/scroller_handler.h"


engine::Ref<VX_MenuManager> VX_MenuManager::instance;

namespace {

// Checks the position first, so a list wired too short fails with its field name, as in
// "watchAd[20] is out of range (20 entries)", instead of being read past its end.
engine::Object& entry(const std::vector<engine::Ref<engine::Object>>& list, size_t i, const char* field) {
  if (i >= list.size())
    throw engine::SetupError(std::string(field) + "[" + std::to_string(i) + "] is out of range (" + std::to_string(list.size()) +
                             " entries)");
  return *list[i];
}

// Children of a level button by position.
constexpr size_t kLockCover = 0;
constexpr size_t kOpenFace = 1;
constexpr size_t kBadgeHolder = 2;
constexpr size_t kMarker = 3;

engine::Object& newestBadge(engine::Object& button) { return button.child(kBadgeHolder).child(0); }

}  // namespace

void VX_MenuManager::onCreate() {
  instance = this;
  mediation = runtime().findObjectOfType<MediationHandler>();
  if (mediation && device().online()) mediation->ShowSmallBanner(AdPosition::Bottom);
}

void VX_MenuManager::onActivate() {
  engine::Prefs& p = prefs();
  // The level number shows the level played last; a damaged store's value is brought into the list.
  levelIndexInRange(p, Constantss::kLevel1, VX_Levels.size(), console());
  coinText->setText(coinLabel(p.getInt(Constantss::kTotalCash)));
  LevelsUnlocked();
  levelText->setText(levelLabel(p.getInt(Constantss::kLevel1)));
  // The moves text follows the newest open level, not the one played last: with "Level1" 2 and an
  // unlocked index of 5, the level text shows 3 while the moves come from MoveToComplete[5].
  int32_t unlocked = unlockedIndex();
  if (unlocked >= 0 && static_cast<size_t>(unlocked) < MoveToComplete.size())
    moveText->setText(std::to_string(MoveToComplete[static_cast<size_t>(unlocked)]));
  // The switches' faces are the scene's until pressed, and the stored music choice is not applied
  // again: a new menu plays its music at the scene's volume.
  if (p.getInt(Constantss::kMainMenu) == 1) {
    // The 1 was stored by Next in the level scene. It is not cleared here, so later activations
    // open level selection too, until something stores another value, as OnLevelSelectionBack
    // does.
    mainMenuPanel->setActive(false);
    levelSelectionPanel->setActive(true);
    setScroller(true);
    setMarkers(kActivationMarkerLimit);
  } else {
    mainMenuPanel->setActive(true);
    levelSelectionPanel->setActive(false);
  }
}

int32_t VX_MenuManager::unlockedIndex() const { return prefs().getInt(Constantss::kLevel1Unlocked); }

size_t VX_MenuManager::openEnd() const {
  int32_t unlocked = unlockedIndex();
  // Tested before the cast: -2 would turn into a huge unsigned number and count every button as
  // open. With 20 buttons, an unlocked index of 4 gives 5, and 30 is cut to 20.
  if (unlocked < 0) return 0;
  return std::min(VX_Levels.size(), static_cast<size_t>(unlocked) + 1);
}

engine::Object& VX_MenuManager::button(size_t i) const { return entry(VX_Levels, i, "VX_Levels"); }

void VX_MenuManager::LevelsUnlocked() {
  for (size_t i = 0; i < openEnd(); ++i) {
    engine::Object& b = button(i);
    // At unlocked index 4, offer 4 goes off and offer 5 comes on. When the unlocked index lies
    // past the last button, no position matches and neither badge nor offer changes.
    if (static_cast<int32_t>(i) == unlockedIndex()) {
      newestBadge(b).setActive(true);
      if (i + 1 < watchAd.size()) {
        entry(watchAd, i, "watchAd").setActive(false);
        entry(watchAd, i + 1, "watchAd").setActive(true);
      }
      // Also covers the last offer, where the block above is skipped because there is no next one.
      entry(watchAd, i, "watchAd").setActive(false);
    }
    b.require<engine::Button>().interactable = true;
    b.child(kOpenFace).setActive(true);
    b.child(kLockCover).setActive(false);
  }
}

void VX_MenuManager::setMarkers(int32_t limit) {
  for (size_t i = 0; i < openEnd(); ++i) {
    // Positions rise, so the first one past the limit ends the work. With limit 9 and unlocked
    // index 12, markers 0 to 9 go off and the rest keep their state.
    if (static_cast<int32_t>(i) > limit) break;
    button(i).child(kMarker).setActive(static_cast<int32_t>(i) == unlockedIndex());
  }
}

void VX_MenuManager::setScroller(bool on) { levelSelectionPanel->require<ScrollerHandler>().setEnabled(on); }

void VX_MenuManager::OnLevelSelectionBtn() {
  playClick();
  mainMenuPanel->setActive(false);
  levelSelectionPanel->setActive(true);
  setScroller(true);
  adloading->setActive(true);
  startRoutine(selectionRoutine());
  report("_MenuPlay_btn");
}

engine::Routine VX_MenuManager::selectionRoutine() {
  co_await engine::wait(8);
  co_await engine::wait(0.4);
  setMarkers(kMarkerLimit);
}

void VX_MenuManager::OnLevelSelectionBack() {
  prefs().setInt(Constantss::kMainMenu, 0);
  playClick();
  mainMenuPanel->setActive(true);
  levelSelectionPanel->setActive(false);
  setScroller(false);
  int32_t unlocked = unlockedIndex();
  // Mirrors the reach of setMarkers(kMarkerLimit) and keeps the index inside the list, since
  // button() throws for a position that does not exist.
  if (unlocked >= 0 && unlocked <= kMarkerLimit && static_cast<size_t>(unlocked) < VX_Levels.size())
    button(static_cast<size_t>(unlocked)).child(kMarker).setActive(false);
}

void VX_MenuManager::OnPlayBtn() {
  playClick();
  // The unlocked index may run past the shipped list (fewer levels than the advance goes to, or
  // a damaged store): Play opens the last level then.
  prefs().setInt(Constantss::kLevel1, levelIndexInRange(prefs(), Constantss::kLevel1Unlocked, VX_Levels.size(), console(), false));
  loadingPanel->setActive(true);
  invoke(&VX_MenuManager::ToGamePlay, kStartDelay, "ToGamePlay");
}

void VX_MenuManager::OnLevelClickedBtn(int Num) {
  playClick();
  // Stores the picked level and leaves the unlocked index alone, so replaying an older level does
  // not lose progress.
  prefs().setInt(Constantss::kLevel1, Num);
  loadingPanel->setActive(true);
  invoke(&VX_MenuManager::ToGamePlay, kStartDelay, "ToGamePlay");
}

void VX_MenuManager::ToGamePlay() {
  report("_Selectlevel_" + std::to_string(prefs().getInt(Constantss::kLevel1)));
  runtime().loadScene(kLevelScene);
}

void VX_MenuManager::OnWatchVideo() {
  playClick();
  WatchVideoPanel->setActive(true);
  setScroller(false);
}

void VX_MenuManager::OnWatchVideoBack() {
  playClick();
  WatchVideoPanel->setActive(false);
}

void VX_MenuManager::OnWatchVideoBtn(int i) {
  prefs().setInt(Constantss::kReward, i);
  playClick();
  WatchVideoPanel->setActive(false);
  Rewardloading->setActive(true);
}

void VX_MenuManager::VX_SettingBn() {
  playClick();
  SettingPanel->setActive(true);
}

void VX_MenuManager::VX_SettingBassckBn() {
  playClick();
  SettingPanel->setActive(false);
}

void VX_MenuManager::SettingBtnWorking(std::string ButtonName) {
  playClick();
  engine::Prefs& p = prefs();
  // The name doubles as the stored value: "MusicOff" is written under "Music" as it is. The music
  // is silenced through its volume and not stopped, so switching it on again just raises the
  // volume.
  if (ButtonName == Constantss::kMusicOn) {
    p.setString(Constantss::kMusic, Constantss::kMusicOn);
    musicOnButton->setActive(true);
    musicOffButton->setActive(false);
    bgMusic->volume = 1;
  } else if (ButtonName == Constantss::kMusicOff) {
    p.setString(Constantss::kMusic, Constantss::kMusicOff);
    musicOnButton->setActive(false);
    musicOffButton->setActive(true);
    bgMusic->volume = 0;
  } else if (ButtonName == Constantss::kVibrationOn) {
    // VexlotUiManager::onStart writes this same key to off at level index 0, which replaces the
    // choice made here.
    p.setString(Constantss::kVibration, Constantss::kVibrationOn);
    vibrationOnButton->setActive(true);
    vibrationOffButton->setActive(false);
  } else if (ButtonName == Constantss::kVibrationOff) {
    p.setString(Constantss::kVibration, Constantss::kVibrationOff);
    vibrationOnButton->setActive(false);
    vibrationOffButton->setActive(true);
  }
}

void VX_MenuManager::LevelSelectionAd() {
  engine::Prefs& p = prefs();
  int32_t unlocked = unlockedIndex();
  // With 20 buttons, an unlocked index of 18 still has button 19 beyond it, while 19 has none and
  // the index stays. A negative index has one as soon as the list is not empty.
  bool buttonBeyond = unlocked < 0 ? !VX_Levels.empty() : static_cast<size_t>(unlocked) + 1 < VX_Levels.size();
  if (p.getInt(Constantss::kMode) == 0 && buttonBeyond) {
    // The old badge has to go off before the index rises, because LevelsUnlocked lights the badge
    // at the new index but does not clear earlier ones.
    if (unlocked >= 0) newestBadge(button(static_cast<size_t>(unlocked))).setActive(false);
    p.setInt(Constantss::kLevel1Unlocked, unlocked + 1);
  }
  LevelsUnlocked();
  // OnWatchVideo switched the scroller off when the offer opened; this turns it back on, whether
  // or not a level was unlocked.
  setScroller(true);
  setMarkers(kMarkerLimit);
}

void VX_MenuManager::playClick() { btnClickSound->require<engine::AudioSource>().play(); }

void VX_MenuManager::report(const std::string& event) {
  if (FirebaseHandler::instance) FirebaseHandler::instance->LogEvent(event);
}

void registerVXMenuManager(engine::TypeRegistry& registry) {
  registry.add<VX_MenuManager>("VX_MenuManager")
      .field("VX_Levels", &VX_MenuManager::VX_Levels)
      .field("watchAd", &VX_MenuManager::watchAd)
      .field("mainMenuPanel", &VX_MenuManager::mainMenuPanel)
      .field("levelSelectionPanel", &VX_MenuManager::levelSelectionPanel)
      .field("adloading", &VX_MenuManager::adloading)
      .field("Rewardloading", &VX_MenuManager::Rewardloading)
      .field("loadingPanel", &VX_MenuManager::loadingPanel)
      .field("SettingPanel", &VX_MenuManager::SettingPanel)
      .field("musicOffButton", &VX_MenuManager::musicOffButton)
      .field("musicOnButton", &VX_MenuManager::musicOnButton)
      .field("vibrationOffButton", &VX_MenuManager::vibrationOffButton)
      .field("vibrationOnButton", &VX_MenuManager::vibrationOnButton)
      .field("btnClickSound", &VX_MenuManager::btnClickSound)
      .field("WatchVideoPanel", &VX_MenuManager::WatchVideoPanel)
      .field("bgMusic", &VX_MenuManager::bgMusic)
      .field("MoveToComplete", &VX_MenuManager::MoveToComplete)
      .field("coinText", &VX_MenuManager::coinText)
      .field("levelText", &VX_MenuManager::levelText)
      .field("moveText", &VX_MenuManager::moveText)
      .method("OnLevelSelectionBtn", &VX_MenuManager::OnLevelSelectionBtn)
      .method("OnLevelSelectionBack", &VX_MenuManager::OnLevelSelectionBack)
      .method("OnPlayBtn", &VX_MenuManager::OnPlayBtn)
      .method("OnLevelClickedBtn", &VX_MenuManager::OnLevelClickedBtn)
      .method("ToGamePlay", &VX_MenuManager::ToGamePlay)
      .method("OnWatchVideo", &VX_MenuManager::OnWatchVideo)
      .method("OnWatchVideoBack", &VX_MenuManager::OnWatchVideoBack)
      .method("OnWatchVideoBtn", &VX_MenuManager::OnWatchVideoBtn)
      .method("VX_SettingBn", &VX_MenuManager::VX_SettingBn)
      .method("VX_SettingBassckBn", &VX_MenuManager::VX_SettingBassckBn)
      .method("SettingBtnWorking", &VX_MenuManager::SettingBtnWorking)
      .method("LevelSelectionAd", &VX_MenuManager::LevelSelectionAd)
      .method("LevelsUnlocked", &VX_MenuManager::LevelsUnlocked);
}
