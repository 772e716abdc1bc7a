// The game: a window when a display exists, otherwise (or with --headless) the headless runtime.
#include <CLI/CLI.hpp>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "app/levels/autoplay.h"
#include "app/lib/ad_network.h"
#include "app/lib/analytics_setup.h"
#include "app/lib/cli_checks.h"
#include "app/lib/exit_codes.h"
#include "app/lib/consent_setup.h"
#include "app/lib/session.h"
#ifdef VEXLOT_HAVE_WINDOW
#include "app/ad_overlay.h"
#include "app/consent_overlay.h"
#endif
#include "app/lib/startup.h"
#include "app/lib/store_notice.h"
#include "engine/data_dir_lock.h"
#include "engine/device.h"
#include "engine/replay.h"
#include "engine/prefs.h"
#include "engine/quit_signal.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/web_address.h"
#include "engine/web_request.h"
#include "services/firebase_handler.h"
#include "state/saved_keys.h"
#ifdef VEXLOT_HAVE_WINDOW
#include "engine/render/frame_driver.h"
#include "engine/render/game_loop.h"
#include "engine/render/window.h"
#endif

namespace {

// What the command line asked for, filled in by run(). For seconds, frames, level and the strings
// used as paths, zero or empty means not given, and the function that reads the field picks the
// fallback.
struct Options {
  bool headless = false;
  bool autoplay = false;
  std::string dataDir;
  double seconds = 0;
  long frames = 0;
  int memoryMB = 0;
  std::string network;
  long clockOffset = 0;
  std::string scene;
  int level = 0;
  std::string replay;
  std::string screenshot;
  double screenshotAt = 0;
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  std::string shadows;  // "full", "cheap" or empty (automatic)
  bool stepEveryFrame = false;
  bool verbose = false;
  app::ConsentSettings consent;
  std::vector<std::string> consentFail;
  std::string ads;
  std::string adsConfig;
  std::string analyticsStatus;
  std::string analyticsEndpoint;
  std::string probeUrl;
  double mistakes = 0;
  int sessionLevels = 0;
  int patience = 0;
};

// Steps the runtime without a window for a fixed number of frames, feeding it the replay if there
// is one. The replay is loaded before the first step, so an unreadable file ends the run with
// kExitBadReplay and no frame played.
int runHeadless(engine::Runtime& rt, const Options& o) {
  std::optional<engine::Replay> replay;
  if (!o.replay.empty()) {
    try {
      replay = engine::Replay::load(o.replay);
    } catch (const engine::ReplayError& e) {
      std::fprintf(stderr, "vexlot: %s\n", e.what());
      return app::kExitBadReplay;
    }
  }
  long frames = o.frames;
  double seconds = o.seconds > 0 ? o.seconds : (replay ? replay->duration() + 3.0 : 20.0);
  // A positive --frames overrides any length in seconds. At 60 frames a second, with 0.5 added to
  // round to the nearest, a 4 s replay gives 7 s and 420 frames.
  if (frames <= 0) frames = static_cast<long>(seconds * 60.0 + 0.5);
  long done = 0;
  // The quit test comes before each step, so the current frame is finished first and done counts
  // only completed frames.
  for (; done < frames && !engine::quitRequested(); ++done) {
    if (replay) {
      // Input goes in before the step so that the frame about to run sees it. A replay can fail
      // midway, so its failure text is looked at after every apply.
      replay->apply(rt);
      if (!replay->failure().empty()) {
        std::fprintf(stderr, "vexlot: %s\n", replay->failure().c_str());
        return app::kExitBadReplay;
      }
    }
    rt.step(engine::Runtime::kFixedDelta);
  }
  std::printf("headless run: %ld frames, %.2f s of game time%s\n", done, rt.time().time, engine::quitRequested() ? " (stopped)" : "");
  // A run that was asked to quit returns quitExitCode() instead of success; the summary line above
  // is printed either way.
  return engine::quitRequested() ? engine::quitExitCode() : app::kExitOk;
}


// One line at start when progress cannot be written, or was found damaged and repaired or put
// aside (the window also shows it on the menu).
void warnIfUnsaved(const engine::Prefs& prefs) {
  if (!prefs.writable())
    std::fprintf(stderr, "vexlot: progress is not being saved: %s cannot be written (%s)\n", prefs.path().c_str(),
                 prefs.unwritableReason().c_str());
  // Independent of the test above: a store can be both unwritable and damaged, and then two lines
  // appear. A repair takes precedence over a file moved aside, as in damagedProgressNotice.
  if (!prefs.repaired().empty())
    std::fprintf(stderr, "vexlot: saved progress in %s was damaged and has been repaired: %s\n", prefs.path().c_str(),
                 prefs.repaired().c_str());
  else if (!prefs.movedAside().empty())
    std::fprintf(stderr, "vexlot: saved progress %s was damaged and could not be read; starting afresh (the damaged copy is %s)\n",
                 prefs.path().c_str(), prefs.movedAside().c_str());
}

// Every run logs to vexlot.log in its data folder.
void openGameLog(engine::Console& console, const std::string& dataDir, bool verbose) {
  std::string logProblem;
  const std::string logPath = dataDir + "/vexlot.log";
  // A failure is sorted by its text: the words "symbolic link" make it fatal through StoreError,
  // which run() turns into kExitStore. Anything else becomes a warning and the run goes on.
  if (!console.openLogFile(logPath, &logProblem)) {
    // A link is refused outright (it points at someone else's file); any other problem costs the log only.
    if (logProblem.find("symbolic link") != std::string::npos) throw engine::StoreError("the log file " + logPath + ": " + logProblem);
    console.setStdout(true);
    console.warning("cannot open the log file " + logPath + ": " + logProblem);
  } else {
    // The game's console lines belong in its log; the terminal gets them on request, or when the
    // log cannot be written (nothing is lost).
    console.setStdout(verbose);
  }
}

#ifdef VEXLOT_HAVE_WINDOW
// The page (and its test) can tell where the store notice's band is: its two corners.
void addStoreNoticeSpots(engine::Runtime& rt) {
  // Registers one spot per corner. Each callback copies end but keeps a reference to rt, so the
  // runtime must outlive every call to it.
  for (bool end : {false, true})
    engine::render::addPageSpot(end ? "store notice end" : "store notice", [&rt, end](engine::Vec2 screen, engine::Vec2& out) {
      if (app::storeNotice(rt, kMenuScene, kLevelScene).empty()) return false;
      const engine::Rect band = app::storeNoticeBand(screen, app::storeNoticeAtFoot(rt, kLevelScene));
      // The corners are bottom-left and top-right. At the foot of a 540 by 960 screen the text
      // size is 15.36 and the height 52.2, so they are about (16.2, 9.6) and (523.8, 61.8).
      out = end ? engine::Vec2(band.x + band.width, band.y + band.height) : engine::Vec2(band.x, band.y);
      return true;
    });
}
#endif

// One line for a second instance, and in a window build the running one comes to the front, or
// a message box says why nothing opened.
int refuseSecondInstance(const engine::DataDirBusy& busy, bool mayShowWindow) {
  std::fprintf(stderr, "vexlot: %s\n", busy.what());
#ifdef VEXLOT_HAVE_WINDOW
  // The holder is asked first; the message box appears only when that request fails. Runs that may
  // not show a window skip both and leave just the line on stderr.
  if (mayShowWindow && !engine::DataDirLock::askHolderForward(busy))
    engine::render::Window::showMessage("Vexlot is already running", busy.what());
#else
  (void)mayShowWindow;
#endif
  return app::kExitBusy;
}

// The session the command line asks for (the game's window, its headless run, the autoplay).
app::SessionOptions sessionOptions(const Options& o, const std::string& dataDir, bool headless, bool window) {
  // headless and window are separate because a screenshot run is neither: it renders, so headless
  // is false, but it passes window as false too.
  app::SessionOptions s;
  s.dataDir = dataDir;
  s.memoryMB = o.memoryMB;
  s.network = o.network;
  s.clockOffset = std::chrono::seconds(o.clockOffset);
  s.simulateOpen = headless;
  // Filled by position, so the order must follow the fields of AnalyticsOptions. The clock offset
  // goes here as well as to the device, so that both get the same shift.
  s.analytics = {dataDir, o.analyticsStatus, o.analyticsEndpoint, std::chrono::seconds(o.clockOffset)};
  s.ads = {o.adsConfig, o.ads, window};
  s.consent = o.consent;
  return s;
}

// The game in a window or headless, on the player's data folder.
int runGame(const Options& o, bool headless) {
  // Declared first so that it is destroyed last: the session, whose members were set up on this
  // runtime, goes before it however the function is left.
  engine::Runtime rt(app::gameRuntimeOptions());
  const std::string dataDir = o.dataDir.empty() ? app::defaultDataDir() : o.dataDir;
  // Taken before the log and the preferences are opened, so a second instance is turned away by
  // DataDirBusy without opening either. The lock is held in a local until the function returns.
  auto lock = engine::DataDirLock::acquire(dataDir);
  openGameLog(rt.console(), dataDir, o.verbose);
  auto prefs = std::shared_ptr<engine::Prefs>(engine::Prefs::open(dataDir + "/prefs.db", &rt.console(), savedStateKeys()));
  warnIfUnsaved(*prefs);
  rt.setPrefs(prefs);
  app::addUnsavedProgressNotice(rt, kMenuScene, kLevelScene);
  // The device must be in place before buildSession, which applies the memory, network and clock
  // overrides to rt.device().
  rt.setDevice(std::make_shared<engine::Device>(&rt.console()));
  const bool window = !headless && o.screenshot.empty();
  app::Session session = app::buildSession(rt, sessionOptions(o, dataDir, headless, window));
#ifdef VEXLOT_HAVE_WINDOW
  // These need what buildSession returned, and they are added before the first scene loads. A
  // screenshot run gets them too, since it is not headless.
  if (!headless) {
    app::addAdOverlay(rt, session.adNetwork);
    addStoreNoticeSpots(rt);
    app::showConsentFormsInWindow(rt, session.consent);
  }
#endif

  try {
    // --level wins over --scene, and with neither the start scene opens; the parser already
    // refuses the two together. Loading at once, not on the first frame, lets a bad scene or level
    // become an exit code here.
    if (o.level > 0) {
      app::openLevelNow(rt, o.level);
    } else if (!o.scene.empty()) {
      rt.loadSceneFileNow(o.scene);
    } else {
      rt.loadSceneNow(kStartScene);
    }
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "vexlot: %s\n", e.what());
    return app::kExitBadGameFile;
  } catch (const std::out_of_range& e) {
    std::fprintf(stderr, "vexlot: --level: %s\n", e.what());
    return app::kExitUsage;
  }

  if (headless) return runHeadless(rt, o);
#ifdef VEXLOT_HAVE_WINDOW
  lock->acceptForwardRequests();
  engine::render::WindowOptions w;
  w.width = o.width;
  w.height = o.height;
  w.fullscreen = o.fullscreen;
  // Left alone when the option is absent, so the choice stays automatic; otherwise 1 is full and 0
  // is cheap.
  if (!o.shadows.empty()) w.shadows = o.shadows == "full" ? 1 : 0;
  w.stepEveryFrame = o.stepEveryFrame;
  w.replayPath = o.replay;
  w.screenshotPath = o.screenshot;
  w.screenshotAt = o.screenshotAt;
  if (o.seconds > 0) w.quitAt = o.seconds;
  return engine::render::runWindowed(rt, w);
#else
  return runHeadless(rt, o);
#endif
}

// Parses the command line, prepares the process and then runs either the autoplay or the game,
// returning the program's exit code. Process-wide steps (signals, type registration, probe
// address) come before a runtime exists. Exceptions for a bad game file, a busy folder or an
// unusable store are turned into exit codes at the end.
int run(int argc, char** argv) {
  CLI::App cli{"Vexlot: a parking-lot puzzle. Tap a car to drive it out of the lot."};
  cli.footer(app::kExitCodeHelp);
  Options o;
  cli.add_flag("--headless", o.headless, "Run without a window (also the default when no display exists)");
  auto* autoplayFlag = cli.add_flag("--autoplay", o.autoplay,
               "Headless: play every level through the menu with the solver's taps and report each (saved progress goes to "
               "--data-dir, else a temporary folder)");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and the log (default: $XDG_DATA_HOME/vexlot)");
  cli.add_option("--seconds", o.seconds, "Headless: stop after this much game time")->check(app::finiteRange(0, app::kMaxRunSeconds));
  cli.add_option("--frames", o.frames, "Headless: stop after this many frames")->check(app::finiteRange(0, app::kMaxRunSeconds * 60));
  // Checks apply only to values given, so the default 0 passes and still means no override; a user
  // cannot enter 0.
  cli.add_option("--memory-mb", o.memoryMB, "Pretend the device has this much memory")->check(CLI::Range(1, 1 << 24));
  cli.add_option("--network", o.network, "Pretend reachability: none, carrier or lan")->check(CLI::IsMember({"none", "carrier", "lan"}));
  cli.add_option("--clock-offset", o.clockOffset, "Shift the local clock by this many seconds")
      ->check(app::finiteRange(-app::kMaxClockOffset, app::kMaxClockOffset));
  // The pointer is kept so that --level can exclude this option; autoplayFlag serves the same way,
  // for exclusions and for options that need it.
  auto* sceneOption = cli.add_option("--scene", o.scene, "Open this scene file (relative to the assets) instead of the start scene");
  cli.add_option("--level", o.level, "Open level N (1 for the first) instead of the start scene, as the level selection would, unlocked or not")
      ->check(CLI::Range(1, 100000))
      ->excludes(sceneOption)
      ->excludes(autoplayFlag);
  cli.add_option("--replay", o.replay, "Play timed taps and clicks from a JSON replay file")->check(CLI::ExistingFile);
  auto* shot = cli.add_option("--screenshot", o.screenshot, "Run to --at seconds of game time, save that frame as PNG and exit");
  cli.add_option("--at", o.screenshotAt, "Game time of the screenshot, in seconds")
      ->needs(shot)
      ->check(app::finiteRange(0, app::kMaxRunSeconds));
  cli.add_option("--width", o.width, "Window width")->check(CLI::Range(120, 8192));
  cli.add_option("--height", o.height, "Window height")->check(CLI::Range(120, 8192));
  cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
  cli.add_option("--shadows", o.shadows,
                 "Shadow quality: full, or cheap (a smaller map, one tap); default cheap in a window on a software renderer, else full")
      ->check(CLI::IsMember({"full", "cheap"}));
  cli.add_flag("--step-every-frame", o.stepEveryFrame,
               "Window: one fixed step a frame and frames as fast as they are drawn (game time runs with the frame rate), to measure a frame");
  cli.add_flag("--verbose", o.verbose, "Also write the game's console lines to the terminal (they always go to vexlot.log in the data folder)");
  cli.add_option("--consent-geography", o.consent.geography, "Where the consent service places this device: eea (consent required) or other")
      ->check(CLI::IsMember({"eea", "other"}));
  cli.add_flag("--consent-reset", o.consent.reset, "Forget the answer given to the consent form");
  cli.add_option("--consent-fail", o.consentFail, "Make the consent service fail to load or to show its form (load, show)")
      ->check(CLI::IsMember({"load", "show"}));
  cli.add_option("--ads", o.ads, "The sandbox ad network: fill (every ad fills), nofill, flaky or off (no adapter ready)")
      ->check(CLI::IsMember({"fill", "nofill", "flaky", "off"}));
  cli.add_option("--ads-config", o.adsConfig, "The sandbox ad network's config file (default: the assets' ads/sandbox.json)");
  cli.add_option("--analytics-status", o.analyticsStatus,
                 "What the analytics SDK's dependency check reports: Available (default), UnavailableMissing, ... or 0..7")
      ->check([](const std::string& s) { return sdk::analytics::parseDependencyStatus(s) ? "" : "unknown status '" + s + "'"; });
  cli.add_option("--analytics-endpoint", o.analyticsEndpoint,
                 "Upload analytics events to this ClickHouse HTTP address (e.g. http://127.0.0.1:8123); off by default")
      ->check([](const std::string& s) { return engine::isHttpAddress(s) ? "" : "not an http or https address"; });
  cli.add_option("--probe-url", o.probeUrl,
                 "Address of the connectivity probe (an http or https page that answers 200 to a GET); by default only a "
                 "window probes (the scenes' address), a headless run does not")
      ->check([](const std::string& s) { return engine::isHttpAddress(s) ? "" : "not an http or https address"; });
  cli.add_option("--mistakes", o.mistakes, "Autoplay: probability that a tap goes to a car that is still blocked")
      ->check(app::finiteRange(0, 1));
  cli.add_option("--session-levels", o.sessionLevels,
                 "Autoplay: one session of a returning player: from the saved level on, at most this many levels")
      ->check(CLI::Range(1, 1000))
      ->needs(autoplayFlag);
  cli.add_option("--patience", o.patience, "Autoplay: give up for the day after this many fails in a row (0: never)")
      ->check(CLI::Range(0, 1000))
      ->needs(autoplayFlag);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help as well; exit() prints the text and gives 0 there. Its other codes
    // are folded into kExitUsage.
    return cli.exit(e) == 0 ? app::kExitOk : app::kExitUsage;
  }
  for (const std::string& f : o.consentFail) (f == "load" ? o.consent.failLoad : o.consent.failShow) = true;

  engine::installQuitSignals();
  // Curl and its TLS are loaded only by a run that uploads (here, so that a missing libcurl is
  // said at once) or by the game's first request; a run without either never maps them.
  if (std::string why; !o.analyticsEndpoint.empty() && !engine::WebRequest::prepare(&why))
    std::fprintf(stderr, "vexlot: --analytics-endpoint: %s; events are kept for a later upload\n", why.c_str());
  app::registerAllTypes();
#ifdef VEXLOT_HAVE_WINDOW
  // A screenshot needs a GL context but no visible display (SDL's offscreen driver serves).
  bool headless = o.autoplay || o.headless || (!engine::render::displayAvailable() && o.screenshot.empty());
#else
  bool headless = true;
  // Refused before the data folder is locked or opened, so a screenshot request in such a build
  // leaves that folder as it was.
  if (!o.screenshot.empty()) {
    std::fprintf(stderr, "vexlot: this build has no renderer; --screenshot is not available\n");
    return app::kExitNoWindow;
  }
#endif
  // The probe reaches beyond this machine only in a window, or where the command line asks for it;
  // a page asks its own server.
  if (!o.probeUrl.empty())
    FirebaseHandler::overrideProbeUrl(o.probeUrl);
  else if (headless)
    FirebaseHandler::overrideProbeUrl("");
#ifdef __EMSCRIPTEN__
  else
    FirebaseHandler::overrideProbeUrl(app::kPageProbePath);
#endif
  try {
    if (o.autoplay) {
      engine::HarnessOptions harnessOptions;
      harnessOptions.dataDir = o.dataDir;
      harnessOptions.echoConsole = o.verbose;
      harnessOptions.knownPrefKeys = savedStateKeys();
      // The harness brings its own runtime, console, preferences and data folder. The log and the
      // session below take the folder from the harness, because --data-dir may be empty and the
      // harness then uses another.
      engine::Harness harness(app::gameRuntimeOptions(), harnessOptions);
      openGameLog(harness.console(), harness.dataDir(), o.verbose);
      warnIfUnsaved(harness.prefs());
      app::SessionOptions options = sessionOptions(o, harness.dataDir(), true, false);
      // Autoplay runs frames far faster than real time: the SDK's check answers at once, or its
      // answer would come after the scene that asked was gone.
      options.analytics.checkDelay = std::chrono::milliseconds(0);
      app::Session session = app::buildSession(harness.runtime(), options);
      levels::AutoplayOptions autoplay;
      autoplay.mistakes = o.mistakes;
      if (o.sessionLevels > 0) {
        autoplay.resume = true;
        autoplay.count = o.sessionLevels;
      }
      autoplay.patience = o.patience;
      autoplay.adsShown = app::adsShownReport(session.adNetwork);
      // The callback captures its own shared_ptr, so the network lives at least as long as the
      // callback, independent of the session.
      autoplay.adClicks = [network = session.adNetwork] { return network->clicks(); };
      int status = levels::runAutoplay(harness, std::cout, autoplay);
      // A request to quit outranks the autoplay's own result, as it does in runHeadless.
      return engine::quitRequested() ? engine::quitExitCode() : status;
    }
    return runGame(o, headless);
  } catch (const app::GameFileError& e) {
    std::fprintf(stderr, "vexlot: %s\n", e.what());
    return app::kExitBadGameFile;
  } catch (const engine::DataDirBusy& e) {
    // The same condition as window in runGame: autoplay, headless and screenshot runs never raise
    // another instance or open a message box.
    return refuseSecondInstance(e, !headless && o.screenshot.empty());
  } catch (const engine::StoreError& e) {
    std::fprintf(stderr, "vexlot: cannot open saved progress: %s\n", e.what());
    return app::kExitStore;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int code = run(argc, argv);
#ifdef __EMSCRIPTEN__
  // A page has no terminal: the reason went to the browser's console, the page points there. A
  // game that stopped lets another tab of the page take the one-game lock.
  if (code != app::kExitOk) {
    engine::render::Window::showMessage("Vexlot could not start", "the browser's console says why (exit code " + std::to_string(code) + ")");
    // The hook is optional: it is called only when the page has defined it.
    EM_ASM({
      if (Module['vexlotGameStopped']) Module['vexlotGameStopped']();
    });
  }
#endif
  return code;
}
