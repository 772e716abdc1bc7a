// Puzzle play: one frame of the densest shipped level with every car driving (physics included),
// the same frame drawn in the game's level scene, and loading the level scene. Targets: a frame at
// most 100 us median, the load at most 50 ms. The drawn frame is the desktop figure the browser's
// own (bench/web_page_bench.py) is held against: within 3 times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/lib/startup.h"
#include "engine/harness.h"
#include "engine/prefs.h"
#include "engine/render/frame_target.h"
#include "engine/render/game_loop.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "gameplay/car_controller.h"
#include "gameplay/level_file.h"
#include "gameplay/vexlot_manager.h"
#include "state/constantss.h"

namespace {

/// CPU time of the whole process (every thread), milliseconds.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Level index of the shipped level file with the most cars.
int densestLevel(const engine::Runtime& rt) {
  int best = 0;
  size_t most = 0;
  for (int i = 0; std::filesystem::exists(rt.assetPath(levelFileName(i))); ++i) {
    size_t cars = loadLevelFile(rt.assetPath(levelFileName(i))).cars.size();
    if (cars > most) {
      most = cars;
      best = i;
    }
  }
  return best;
}

/// A scene with the camera, the manager and `copies` level objects made from `levelFile`.
std::string writeLotScene(const std::string& levelFile, int copies = 1) {
  nlohmann::json levels = nlohmann::json::array(), paths = nlohmann::json::array();
  for (int i = 0; i < copies; ++i) {
    levels.push_back({{"generate", "level"}, {"file", levelFile}, {"name", "lot" + std::to_string(i)}});
    paths.push_back("Levels/lot" + std::to_string(i));
  }
  nlohmann::json scene = {
      {"objects",
       {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 24, 0}}, {"rotation", {90, 0, 0}},
         {"components", {{{"type", "Camera"}}}}},
        {{"name", "GameManager"}, {"components", {{{"type", "VexlotManager"}, {"Levels", paths}}}}},
        {{"name", "Levels"}, {"children", levels}}}}};
  // Named by the process too: two benchmark runs at once must not write over each other's scene.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("vexlot_gameplay_bench_" + std::to_string(::getpid()) + "_" + std::to_string(copies) + ".json"))
                         .string();
  std::ofstream(path) << scene.dump();
  return path;
}

/// Sends every car of the lot on screen off at once, as taps on each would.
void sendAllCarsOff(engine::Harness& h) {
  h.runtime().forEachActiveObject([](engine::Object& o) {
    if (auto* car = o.get<CarController>()) car->setEnabled(true);
    return true;
  });
  VexlotManager::instance->BoolMoving = true;
  h.stepFrames(2);
}

/// Loads the lot, lets the level start, and sends every car off at once.
void startAllCars(engine::Harness& h, const std::string& scene) {
  h.loadSceneFile(scene);
  h.stepFrames(1);
  sendAllCarsOff(h);
}

// Argument 1: with the game's log file open in the data folder, as a window or a headless run
// writes it (every car whose probe sees another car writes its line every frame).
void BM_FrameDensestLevelAllCarsDriving(benchmark::State& state) {
  app::registerAllTypes();
  engine::Harness h;
  if (state.range(0) == 1 && !h.console().openLogFile(h.dataDir() + "/vexlot.log")) {
    state.SkipWithError("cannot open the log file");
    return;
  }
  h.prefs().setInt(Constantss::kLevel1, 0);
  const std::string level = levelFileName(densestLevel(h.runtime()));
  const std::string scene = writeLotScene(level);
  // Cars reverse and leave as they go; the lot is set up afresh every half second of play.
  constexpr int kFramesPerRun = 30;
  int frame = kFramesPerRun;
  size_t cars = 0;
  for (auto _ : state) {
    if (frame == kFramesPerRun) {
      state.PauseTiming();
      startAllCars(h, scene);
      cars = h.runtime().findObjectsOfType<CarController>().size();
      frame = 0;
      state.ResumeTiming();
    }
    h.runtime().step(engine::Runtime::kFixedDelta);
    ++frame;
  }
  state.SetLabel(level + ", " + std::to_string(cars) + " cars");
}
BENCHMARK(BM_FrameDensestLevelAllCarsDriving)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A frame of the densest level as the window runs it: the game's level scene (its screens over the
// lot) at the window's 540 x 960, every car driving, one fixed step, then the frame drawn and
// swapped as an interactive window on this machine draws it (no multisampling and the cheap
// shadow on a software renderer; every car moves, so all of it is drawn). Argument 1 also waits until the GL has finished the frame, 0 does not (a browser's
// frame callback does not wait either). Counters: the step's and the drawing's share.
void BM_DensestLevelDrawnFrame(benchmark::State& state) {
  app::registerAllTypes();
  engine::Harness h(app::gameRuntimeOptions());
  const int level = densestLevel(h.runtime());
  h.prefs().setInt(Constantss::kTutorial, 1);
  engine::render::WindowOptions hidden;
  hidden.hidden = true;
  hidden.vsync = false;
  engine::render::Window window(hidden);
  engine::render::Renderer renderer(engine::render::frameShadows(hidden, true));
  engine::render::FrameTarget target(engine::render::frameSamples(hidden, true));
  constexpr int kWidth = 540, kHeight = 960;
  h.runtime().setScreenSize({kWidth, kHeight});
  // Cars reverse and leave as they go; the level is opened afresh every half second of play.
  constexpr int kFramesPerRun = 30;
  int frame = kFramesPerRun;
  double stepsMs = 0, drawMs = 0, cpuMs = 0;
  size_t cars = 0;
  for (auto _ : state) {
    if (frame == kFramesPerRun) {
      state.PauseTiming();
      app::openLevelNow(h.runtime(), level + 1);
      h.stepFrames(1);
      sendAllCarsOff(h);
      cars = h.runtime().findObjectsOfType<CarController>().size();
      frame = 0;
      state.ResumeTiming();
    }
    const auto from = std::chrono::steady_clock::now();
    const double cpuFrom = processCpuMs();
    h.runtime().step(engine::Runtime::kFixedDelta);
    const auto drawFrom = std::chrono::steady_clock::now();
    target.bind(kWidth, kHeight);
    renderer.render(h.runtime(), kWidth, kHeight);
    target.resolve();
    target.blitToWindow(0, 0, kWidth, kHeight);
    window.swap();
    if (state.range(0)) engine::render::gl::finish();
    const auto to = std::chrono::steady_clock::now();
    cpuMs += processCpuMs() - cpuFrom;
    stepsMs += std::chrono::duration<double, std::milli>(drawFrom - from).count();
    drawMs += std::chrono::duration<double, std::milli>(to - drawFrom).count();
    ++frame;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["steps_ms"] = stepsMs / n;
  state.counters["draw_ms"] = drawMs / n;
  // The work of a frame on every thread (the software GL driver's too): on a busy machine the
  // wall time mostly measures the wait for a free core, this does not.
  state.counters["cpu_ms"] = cpuMs / n;
  state.SetLabel("level " + std::to_string(level + 1) + ", " + std::to_string(cars) + " cars");
}
BENCHMARK(BM_DensestLevelDrawnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Loading the level scene and its first frame, in which the level played (the densest) is built.
void BM_LoadLevelScene(benchmark::State& state) {
  app::registerAllTypes();
  engine::Harness h(app::gameRuntimeOptions());
  h.prefs().setInt(Constantss::kLevel1, densestLevel(h.runtime()));
  for (auto _ : state) {
    h.loadScene(2);
    h.stepFrames(1);
  }
}
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same for a scene of forty level objects, as many as the level advance reaches.
void BM_LoadFortyLevelLot(benchmark::State& state) {
  app::registerAllTypes();
  engine::Harness h;
  const std::string scene = writeLotScene(levelFileName(densestLevel(h.runtime())), 40);
  for (auto _ : state) {
    h.loadSceneFile(scene);
    h.stepFrames(1);
  }
}
BENCHMARK(BM_LoadFortyLevelLot)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
