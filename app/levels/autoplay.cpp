#include "app/levels/autoplay.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

#include "lot/blocking_graph.h"
#include "app/levels/level_check.h"
#include "app/levels/tap_player.h"
#include "app/lib/startup.h"
#include "engine/prefs.h"
#include "engine/quit_signal.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui.h"
#include "gameplay/level_set.h"
#include "gameplay/vexlot_manager.h"
#include "sdk/consent/consent_service.h"
#include "sdk/consent/sandbox/sandbox_consent.h"
#include "state/constantss.h"
#include "state/scene_index.h"
#include "ui/rewarded_video_adz.h"
#include "ui/vexlot_ui_manager.h"
#include "ui/vx_menu_manager.h"

namespace levels {

namespace {

// Longest waits of the flow, in simulated seconds: the menu's delayed start is 5 s, the Next
// button comes 6 s after the complete screen.
constexpr double kSceneWait = 8;
// The complete screen's Next comes 6 s after the level is won; an interstitial on the way holds the
// game still while it shows.
constexpr double kNextWait = 30;
// A watched video: its countdown, its length and its close.
constexpr double kVideoWait = 40;
// The splash waits 12.1 s after OK before the menu loads (an app-open ad at the hand-off holds
// the game still while it shows).
constexpr double kSplashWait = 30;
constexpr double kFailReportWait = 1.5;

struct PlannedLevel {
  std::string file;
  std::vector<std::string> order;
  std::string problem;  // why it cannot be played
  std::map<std::string, std::vector<std::string>> blockers;  // by car id
};

PlannedLevel plan(engine::Runtime& rt, const std::string& file) {
  PlannedLevel p{file, {}, {}, {}};
  try {
    CheckedLevel level = checkLevelFile(rt.assetPath(file), file);
    const lot::BlockingGraph graph = lot::buildBlockingGraph(level.level, level.sweeps);
    const lot::BlockingOrder order = lot::orderCars(graph);
    if (!order.solvable) p.problem = "the solver finds no order";
    for (int c : order.order) p.order.push_back(level.level.cars[static_cast<size_t>(c)].id);
    for (size_t c = 0; c < graph.size(); ++c)
      for (int b : graph.blockers[c]) p.blockers[level.level.cars[c].id].push_back(level.level.cars[static_cast<size_t>(b)].id);
  } catch (const LevelFileError& e) {
    p.problem = e.what();
  }
  return p;
}

constexpr int kNoScene = -1;  // below every build index

int sceneIndex(engine::Runtime& rt) { return rt.currentScene() ? rt.currentScene()->buildIndex() : kNoScene; }

bool waitForScene(engine::Harness& h, int buildIndex) {
  return h.runUntil([&] { return sceneIndex(h.runtime()) == buildIndex && h.runtime().pendingLoad() == engine::Runtime::kNoLoad; }, kSceneWait);
}

// Through the start scene into the menu: OK on the first-run consent screen, an answer to the
// consent SDK's form whenever it shows, then the splash's wait. Returns what went wrong.
std::string startFromStartScene(engine::Harness& h, std::ostream& out) {
  h.loadScene(kStartScene);
  h.stepFrames(1);
  auto sandbox = std::dynamic_pointer_cast<sdk::consent::sandbox::SandboxConsent>(sdk::consent::installed(h.runtime()));
  bool pressedOk = false, answered = false;
  const bool reached = h.runUntil(
      [&] {
        if (sceneIndex(h.runtime()) == kMenuScene && h.runtime().pendingLoad() < 0) return true;
        // The consent service answers on its own thread in real time while frames here run as
        // fast as they can: let it finish before each frame, so a loaded machine cannot push the
        // form past the splash and every run takes the same path.
        if (sandbox) sandbox->waitIdle();
        if (sandbox && sandbox->formShowing()) answered = sandbox->answer(sdk::consent::sandbox::Choice::Consent) || answered;
        if (!pressedOk) {
          const std::string ok = engine::buttonBoundTo(h.runtime(), "Okbutton");
          if (!ok.empty()) pressedOk = h.click(ok);
        }
        return false;
      },
      kSplashWait);
  if (!reached) return "the start scene did not hand over to the menu";
  out << "autoplay: start scene: " << (pressedOk ? "pressed OK on the consent screen" : "splash only")
      << (answered ? ", answered the consent form" : "") << ", menu after the splash\n";
  return "";
}

// Drags the scroll view that holds the object at `path` until the object's centre is inside the
// view's viewport, as a player scrolls a list to a button below the fold. False when it never gets
// there (no scroll view holds it: nothing to do, true).
bool scrollIntoView(engine::Harness& h, const std::string& path) {
  engine::Object* target = h.runtime().find(path);
  if (!target) return false;
  engine::ScrollView* view = nullptr;
  for (engine::Object* o = target->parent(); o && !view; o = o->parent()) view = o->get<engine::ScrollView>();
  auto* targetRect = target->get<engine::RectTransform>();
  auto* viewportRect = view ? (view->viewport ? view->viewport.get() : view->object().get<engine::RectTransform>()) : nullptr;
  if (!view || !targetRect || !viewportRect) return true;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const engine::Rect port = viewportRect->screenRect();
    const engine::Vec2 at = targetRect->screenRect().center();
    if (port.contains(at)) return true;
    // The content follows the pointer one to one: a drag from the viewport's centre by the
    // distance to the button, in small steps past the drag threshold.
    const engine::Vec2 from = port.center();
    const engine::Vec2 by{0, from.y - at.y};
    engine::Input& input = h.runtime().input();
    input.queue({engine::PointerEvent::Kind::Down, from});
    h.stepFrames(1);
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
      input.queue({engine::PointerEvent::Kind::Move, from + by * (static_cast<float>(i) / kSteps)});
      h.stepFrames(1);
    }
    input.queue({engine::PointerEvent::Kind::Up, from + by});
    h.stepFrames(1);
  }
  return viewportRect->screenRect().contains(targetRect->screenRect().center());
}

// From the menu, into the level scene at `index`. Returns what went wrong, empty when it worked.
std::string startFromMenu(engine::Harness& h, int index) {
  engine::Prefs& prefs = h.prefs();
  if (!VX_MenuManager::instance) return "the menu did not come up";
  VX_MenuManager& menu = *VX_MenuManager::instance;
  if (prefs.getInt(Constantss::kLevel1Unlocked) < index) {
    // Beyond the level advance: the rewarded unlock. First as a player gets it (the watch-video
    // buttons, the countdown, a watched video); with no video to show, paid as a watched one pays.
    const bool opened = h.click(engine::buttonBoundTo(h.runtime(), "OnWatchVideo"));
    if (opened && h.click(engine::buttonBoundTo(h.runtime(), "OnWatchVideoBtn")))
      h.runUntil([&] { return prefs.getInt(Constantss::kLevel1Unlocked) >= index; }, kVideoWait);
    if (prefs.getInt(Constantss::kLevel1Unlocked) < index) {
      if (RewardedVideoAdz::ins)
        RewardedVideoAdz::ins->Reward1();
      else
        menu.LevelSelectionAd();
      h.stepFrames(1);
    }
    if (prefs.getInt(Constantss::kLevel1Unlocked) < index) return "the rewarded unlock did not open level index " + std::to_string(index);
    // Back to the main panel, where Play is.
    if (std::string back = engine::buttonBoundTo(h.runtime(), "OnWatchVideoBack"); !back.empty()) h.click(back);
  }
  // Play opens the newest open level; an older one is replayed from its button in level selection.
  if (prefs.getInt(Constantss::kLevel1Unlocked) == index) {
    if (!h.click(engine::buttonBoundTo(h.runtime(), "OnPlayBtn"))) return "no Play button to press";
  } else {
    const bool onSelection = menu.levelSelectionPanel && menu.levelSelectionPanel->activeInHierarchy();
    if (!onSelection && !h.click(engine::buttonBoundTo(h.runtime(), "OnLevelSelectionBtn"))) return "no button opens level selection";
    if (static_cast<size_t>(index) >= menu.VX_Levels.size() || !menu.VX_Levels[static_cast<size_t>(index)])
      return "level selection has no button for level index " + std::to_string(index);
    // The loading panel opened with level selection covers the list until it closes.
    h.runUntil([&] { return !menu.adloading || !menu.adloading->activeInHierarchy(); }, kSceneWait);
    const std::string button = menu.VX_Levels[static_cast<size_t>(index)]->path();
    if (!scrollIntoView(h, button)) return "the list does not scroll to the button of level index " + std::to_string(index);
    if (!h.click(button)) return "the button of level index " + std::to_string(index) + " cannot be pressed";
  }
  if (!waitForScene(h, kLevelScene)) return "the level scene did not load after the menu";
  return "";
}

// Presses Next until the scene it asks for starts loading (a panel still closing over the
// button takes the first presses, as it would a player's).
bool pressNext(engine::Harness& h) {
  engine::Runtime& rt = h.runtime();
  const int from = sceneIndex(rt);
  int presses = 0;
  return h.runUntil(
      [&] {
        if (sceneIndex(rt) != from || rt.pendingLoad() != engine::Runtime::kNoLoad || !rt.lastLoadError().empty()) return true;
        if (!VexlotUiManager::instance || !VexlotUiManager::instance->nextBtn) return false;
        // A player waits for a full-screen ad to go rather than tapping where Next was under it.
        if (rt.focusLost()) return false;
        if (rt.time().frame % 15 == 0 && presses++ < 40) h.click(VexlotUiManager::instance->nextBtn->path());
        return false;
      },
      kNextWait);
}

// Restart: from the failed screen once it can be reached, or, when the level is not lost (a car
// stalled after a mistake), from the pause screen. Returns whether the level scene came back.
bool restartLevel(engine::Harness& h) {
  const VexlotManager* before = VexlotManager::instance.get();
  if (VexlotManager::instance && VexlotManager::instance->levelFailed()) {
    // The failed screen reports the failure a second after it opens, and its loading panel covers
    // the buttons until its countdown closes it.
    h.advance(kFailReportWait);
    auto covered = [] {
      return VexlotUiManager::instance && VexlotUiManager::instance->loadfail && VexlotUiManager::instance->loadfail->activeInHierarchy();
    };
    if (!h.runUntil([&] { return !covered(); }, kSceneWait * 2)) return false;
  } else {
    if (!h.click(engine::buttonBoundTo(h.runtime(), "KR_LevelPause"))) return false;
    h.stepFrames(1);
  }
  if (!h.click(engine::buttonBoundTo(h.runtime(), "KR_RestartLevel"))) return false;
  return h.runUntil([&] { return VexlotManager::instance && VexlotManager::instance.get() != before; }, kSceneWait);
}

std::string levelLine(int index, int total, const PlannedLevel& p, const PlayResult& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "[%2d/%d] %s: %zu cars, %d taps, %s with %d of %d moves left, %.1f s", index + 1, total, p.file.c_str(),
                p.order.size(), r.movesUsed, r.completed ? "won" : "NOT WON", r.movesLeft, r.budget, r.seconds);
  return buf;
}

}  // namespace

int runAutoplay(engine::Harness& h, std::ostream& out, const AutoplayOptions& options) {
  app::registerAllTypes();
  engine::Runtime& rt = h.runtime();
  const std::vector<std::string> files = shippedLevelFiles(rt);
  const int total = static_cast<int>(files.size());
  const int first = options.resume ? std::min(h.prefs().getInt(Constantss::kLevel1), total) : std::max(0, options.first);
  const int last = options.count < 0 ? total : std::min(total, first + options.count);
  auto sceneExists = [&](int index) {
    return rt.options().buildList.size() > static_cast<size_t>(index) &&
           std::filesystem::exists(rt.assetPath(rt.options().buildList[static_cast<size_t>(index)]));
  };
  const bool viaMenu = sceneExists(kMenuScene);
  const bool viaStart = viaMenu && sceneExists(kStartScene);
  out << "autoplay: " << (last - first) << " of " << total << " levels, " << (viaMenu ? "through the menu" : "started in the level scene")
      << "\n";

  engine::Prefs& prefs = h.prefs();
  if (first > 0 && !options.resume) {
    prefs.setInt(Constantss::kLevel1, first);
    prefs.setInt(Constantss::kLevel1Unlocked, first);
  }
  const int clicksBefore = options.adClicks ? options.adClicks() : 0;
  int completed = 0, taps = 0, fails = 0, failsInRow = 0;
  bool gaveUp = false;
  double seconds = 0;
  const double startTime = rt.time().time;
  std::string failure;
  try {
    if (viaStart) {
      failure = startFromStartScene(h, out);
    } else if (viaMenu) {
      h.loadScene(kMenuScene);
      h.stepFrames(1);
    }
    for (int i = first; i < last && failure.empty() && !engine::quitRequested(); ++i) {
      const PlannedLevel p = plan(rt, files[static_cast<size_t>(i)]);
      if (!p.problem.empty()) {
        failure = p.file + ": " + p.problem;
        break;
      }
      if (viaMenu) {
        failure = startFromMenu(h, i);
        if (!failure.empty()) break;
      } else {
        prefs.setInt(Constantss::kLevel1, i);
        h.loadScene(kLevelScene);
      }
      h.stepFrames(1);
      if (prefs.getInt(Constantss::kLevel1) != i) {
        failure = "the level scene opened level index " + std::to_string(prefs.getInt(Constantss::kLevel1)) + ", not " + std::to_string(i);
        break;
      }
      if (!VexlotManager::instance || static_cast<size_t>(i) >= VexlotManager::instance->Levels.size() ||
          !VexlotManager::instance->Levels[static_cast<size_t>(i)]) {
        failure = "the level scene has no level object for level index " + std::to_string(i);
        break;
      }
      TapPlayOptions tapOptions;
      tapOptions.mistakes = options.mistakes;
      tapOptions.blockers = p.blockers;
      tapOptions.seed = options.seed * 1000003u + static_cast<uint64_t>(i);
      PlayResult r = playTaps(h, VexlotManager::instance->Levels[static_cast<size_t>(i)]->path(), p.order, tapOptions);
      for (int attempt = 2; !r.completed && options.mistakes > 0 && VexlotManager::instance && attempt <= AutoplayOptions::kMaxAttempts;
           ++attempt) {
        out << levelLine(i, total, p, r) << " (mistakes)\n";
        ++fails;
        if (options.patience > 0 && ++failsInRow >= options.patience) {
          gaveUp = true;
          break;
        }
        if (!restartLevel(h)) break;
        h.stepFrames(1);
        tapOptions.seed += 7919;
        if (attempt == AutoplayOptions::kMaxAttempts) tapOptions.mistakes = 0;
        r = playTaps(h, VexlotManager::instance->Levels[static_cast<size_t>(i)]->path(), p.order, tapOptions);
      }
      // The line goes out once the level is left (or lost), so it counts the ads of the level's end.
      auto writeLine = [&] {
        out << levelLine(i, total, p, r);
        if (options.adsShown) out << "; ads: " << options.adsShown();
        out << "\n" << std::flush;
      };
      taps += r.movesUsed;
      seconds += r.seconds;
      if (gaveUp) {
        // The failed screen reports the failure a second after it opens; the player sees it.
        h.advance(kFailReportWait);
        break;
      }
      if (!r.completed) {
        writeLine();
        failure = p.file + ": " + r.failure;
        break;
      }
      ++completed;
      failsInRow = 0;
      // Next, once the complete screen shows it.
      const bool next = h.runUntil(
          [] { return VexlotUiManager::instance && VexlotUiManager::instance->nextBtn && VexlotUiManager::instance->nextBtn->activeInHierarchy(); },
          kNextWait);
      if (!next) {
        writeLine();
        failure = p.file + ": the Next button did not come up";
        break;
      }
      if (!pressNext(h) || (viaMenu && !waitForScene(h, kMenuScene))) failure = p.file + ": Next did not lead back to the menu";
      writeLine();
    }
  } catch (const std::exception& e) {
    failure = std::string("the game stopped: ") + e.what();
  }
  // A stop asked for by a signal cuts the waits short; that, not what it cut, is the reason.
  if (engine::quitRequested()) failure = "asked to stop (signal " + std::to_string(engine::quitSignal()) + ")";
  char buf[256];
  std::snprintf(buf, sizeof buf, "autoplay: %d of %d levels completed, %d taps, %.0f s of play in %.0f s of game time", completed, last - first,
                taps, seconds, rt.time().time - startTime);
  out << buf << "\n";
  if (options.adClicks) out << "autoplay: " << options.adClicks() - clicksBefore << " accidental ad clicks\n";
  if (options.resume || options.patience > 0)
    out << "autoplay: session: " << completed << " completed, " << fails << " failed" << (gaveUp ? ", gave up for the day" : "") << "\n";
  if (!failure.empty()) out << "autoplay: stopped: " << failure << "\n";
  if (gaveUp && failure.empty()) return 0;
  return failure.empty() && completed == last - first ? 0 : 1;
}

}  // namespace levels
