// The game: a window when a display exists, otherwise (or with --headless) the headless runtime.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/web_request.h"

namespace {

struct Options {
  bool headless = false;
  std::string dataDir;
  double seconds = 0;
  long frames = 0;
  int memoryMB = 0;
  std::string network;
  long clockOffset = 0;
  std::string scene;
};

bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

int runHeadless(engine::Runtime& rt, const Options& o) {
  long frames = o.frames;
  if (frames <= 0) frames = static_cast<long>((o.seconds > 0 ? o.seconds : 20.0) * 60.0 + 0.5);
  for (long i = 0; i < frames; ++i) rt.step(engine::Runtime::kFixedDelta);
  std::printf("headless run: %ld frames, %.2f s of game time\n", frames, rt.time().time);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Vexlot: a parking-lot puzzle. Tap a car to drive it out of the lot."};
  Options o;
  cli.add_flag("--headless", o.headless, "Run without a window (also the default when no display exists)");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and the log (default: $XDG_DATA_HOME/vexlot)");
  cli.add_option("--seconds", o.seconds, "Headless: stop after this much game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--frames", o.frames, "Headless: stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--memory-mb", o.memoryMB, "Pretend the device has this much memory")->check(CLI::PositiveNumber);
  cli.add_option("--network", o.network, "Pretend reachability: none, carrier or lan")->check(CLI::IsMember({"none", "carrier", "lan"}));
  cli.add_option("--clock-offset", o.clockOffset, "Shift the local clock by this many seconds");
  cli.add_option("--scene", o.scene, "Open this scene file (relative to the assets) instead of the start scene");
  CLI11_PARSE(cli, argc, argv);

  engine::WebRequest::globalInit();
  app::registerAllTypes();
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
  bool headless = o.headless || !haveDisplay();
  device->setSimulateOpen(headless);
  rt.setDevice(device);

  try {
    if (!o.scene.empty()) {
      rt.loadSceneFileNow(o.scene);
    } else {
      int first = app::firstSceneIndex(rt.options());
      if (first < 0) {
        std::fprintf(stderr, "vexlot: no scene files found under %s\n", rt.options().assetDir.c_str());
        return 1;
      }
      rt.loadSceneNow(first);
    }
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "vexlot: %s\n", e.what());
    return 2;
  }

  return runHeadless(rt, o);
}
