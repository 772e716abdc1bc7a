// The game: a window when a display exists, otherwise (or with --headless) the headless runtime.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "app/levels/autoplay.h"
#include "app/lib/ad_network.h"
#include "app/lib/consent_setup.h"
#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/replay.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/web_request.h"
#ifdef VEXLOT_HAVE_WINDOW
#include "engine/render/game_loop.h"
#include "sdk/consent/sandbox/consent_form_overlay.h"
#endif

namespace {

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
  std::string replay;
  std::string screenshot;
  double screenshotAt = 0;
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  app::ConsentSettings consent;
  std::vector<std::string> consentFail;
  std::string ads;
  std::string adsConfig;
};

int runHeadless(engine::Runtime& rt, const Options& o) {
  std::optional<engine::Replay> replay;
  if (!o.replay.empty()) {
    try {
      replay = engine::Replay::load(o.replay);
    } catch (const engine::ReplayError& e) {
      std::fprintf(stderr, "vexlot: %s\n", e.what());
      return 4;
    }
  }
  long frames = o.frames;
  double seconds = o.seconds > 0 ? o.seconds : (replay ? replay->duration() + 3.0 : 20.0);
  if (frames <= 0) frames = static_cast<long>(seconds * 60.0 + 0.5);
  for (long i = 0; i < frames; ++i) {
    if (replay) replay->apply(rt);
    rt.step(engine::Runtime::kFixedDelta);
  }
  std::printf("headless run: %ld frames, %.2f s of game time\n", frames, rt.time().time);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Vexlot: a parking-lot puzzle. Tap a car to drive it out of the lot."};
  Options o;
  cli.add_flag("--headless", o.headless, "Run without a window (also the default when no display exists)");
  cli.add_flag("--autoplay", o.autoplay,
               "Headless: play every level through the menu with the solver's taps and report each (saved progress goes to "
               "--data-dir, else a temporary folder)");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and the log (default: $XDG_DATA_HOME/vexlot)");
  cli.add_option("--seconds", o.seconds, "Headless: stop after this much game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--frames", o.frames, "Headless: stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--memory-mb", o.memoryMB, "Pretend the device has this much memory")->check(CLI::PositiveNumber);
  cli.add_option("--network", o.network, "Pretend reachability: none, carrier or lan")->check(CLI::IsMember({"none", "carrier", "lan"}));
  cli.add_option("--clock-offset", o.clockOffset, "Shift the local clock by this many seconds");
  cli.add_option("--scene", o.scene, "Open this scene file (relative to the assets) instead of the start scene");
  cli.add_option("--replay", o.replay, "Play timed taps and clicks from a JSON replay file")->check(CLI::ExistingFile);
  auto* shot = cli.add_option("--screenshot", o.screenshot, "Run to --at seconds of game time, save that frame as PNG and exit");
  cli.add_option("--at", o.screenshotAt, "Game time of the screenshot, in seconds")->needs(shot)->check(CLI::NonNegativeNumber);
  cli.add_option("--width", o.width, "Window width")->check(CLI::Range(120, 8192));
  cli.add_option("--height", o.height, "Window height")->check(CLI::Range(120, 8192));
  cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
  cli.add_option("--consent-geography", o.consent.geography, "Where the consent service places this device: eea (consent required) or other")
      ->check(CLI::IsMember({"eea", "other"}));
  cli.add_flag("--consent-reset", o.consent.reset, "Forget the answer given to the consent form");
  cli.add_option("--consent-fail", o.consentFail, "Make the consent service fail to load or to show its form (load, show)")
      ->check(CLI::IsMember({"load", "show"}));
  cli.add_option("--ads", o.ads, "The sandbox ad network: fill (every ad fills), nofill, flaky or off (no adapter ready)")
      ->check(CLI::IsMember({"fill", "nofill", "flaky", "off"}));
  cli.add_option("--ads-config", o.adsConfig, "The sandbox ad network's config file (default: the assets' ads/sandbox.json)");
  CLI11_PARSE(cli, argc, argv);
  for (const std::string& f : o.consentFail) (f == "load" ? o.consent.failLoad : o.consent.failShow) = true;

  engine::WebRequest::globalInit();
  app::registerAllTypes();
  if (o.autoplay) {
    engine::HarnessOptions harnessOptions;
    harnessOptions.dataDir = o.dataDir;
    engine::Harness harness(app::gameRuntimeOptions(), harnessOptions);
    if (o.memoryMB > 0) harness.device().overrideMemoryMB(o.memoryMB);
    if (!o.network.empty()) harness.device().overrideReachability(engine::parseReachability(o.network));
    try {
      app::installAdNetwork(harness.runtime(), {o.adsConfig, o.ads, false});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vexlot: %s\n", e.what());
      return 2;
    }
    try {
      app::installConsentSandbox(harness.runtime(), harness.dataDir(), o.consent);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vexlot: %s\n", e.what());
      return 1;
    }
    return levels::runAutoplay(harness, std::cout);
  }
  engine::Runtime rt(app::gameRuntimeOptions());

  std::string dataDir = o.dataDir.empty() ? app::defaultDataDir() : o.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  rt.console().openLogFile(dataDir + "/vexlot.log");
  try {
    rt.setPrefs(std::shared_ptr<engine::Prefs>(engine::Prefs::open(dataDir + "/prefs.db", &rt.console())));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlot: cannot open saved progress in %s: %s\n", dataDir.c_str(), e.what());
    return 1;
  }
  auto device = std::make_shared<engine::Device>(&rt.console());
  if (o.memoryMB > 0) device->overrideMemoryMB(o.memoryMB);
  if (!o.network.empty()) device->overrideReachability(engine::parseReachability(o.network));
  device->setClockOffset(std::chrono::seconds(o.clockOffset));
#ifdef VEXLOT_HAVE_WINDOW
  // A screenshot needs a GL context but no visible display (SDL's offscreen driver serves).
  bool headless = o.headless || (!engine::render::displayAvailable() && o.screenshot.empty());
#else
  bool headless = true;
  if (!o.screenshot.empty()) {
    std::fprintf(stderr, "vexlot: this build has no renderer; --screenshot is not available\n");
    return 1;
  }
#endif
  device->setSimulateOpen(headless);
  rt.setDevice(device);
  try {
    app::installAdNetwork(rt, {o.adsConfig, o.ads, !headless && o.screenshot.empty()});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlot: %s\n", e.what());
    return 2;
  }
  std::shared_ptr<sdk::consent::sandbox::SandboxConsent> consent;
  try {
    consent = app::installConsentSandbox(rt, dataDir, o.consent);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlot: %s\n", e.what());
    return 1;
  }
#ifdef VEXLOT_HAVE_WINDOW
  if (!headless) sdk::consent::sandbox::showFormsInWindow(rt, consent);
#endif

  try {
    if (!o.scene.empty()) {
      rt.loadSceneFileNow(o.scene);
    } else {
      rt.loadSceneNow(app::kStartScene);
    }
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "vexlot: %s\n", e.what());
    return 2;
  }

  if (headless) return runHeadless(rt, o);
#ifdef VEXLOT_HAVE_WINDOW
  engine::render::WindowOptions w;
  w.width = o.width;
  w.height = o.height;
  w.fullscreen = o.fullscreen;
  w.replayPath = o.replay;
  w.screenshotPath = o.screenshot;
  w.screenshotAt = o.screenshotAt;
  if (o.seconds > 0) w.quitAt = o.seconds;
  return engine::render::runWindowed(rt, w);
#else
  return runHeadless(rt, o);
#endif
}
