// Engine core: every-frame dispatch, waiting routines, and loading a large scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"

namespace {

// The override is there to be called; its empty body leaves only the cost of the dispatch.
struct Empty : engine::Behaviour {
  void onUpdate() override {}
};

// The wait is so long that it does not come due during the run, so each step meets the routine
// still suspended.
struct Waiter : engine::Behaviour {
  engine::Routine waitLong() { co_await engine::wait(1e9); }
};

// One number of each kind and a reference, which the scene file gives as an object's name, so that
// loading has to resolve it too.
struct Tagged : engine::Behaviour {
  float speed = 1;
  int count = 0;
  engine::Ref<engine::Object> target;
};

void BM_EveryFrameDispatch(benchmark::State& state) {
  engine::Runtime rt;
  auto& scene = rt.newScene();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) scene.create("o" + std::to_string(i)).add<Empty>();
  // One step off the clock keeps first-frame work out of the figure.
  rt.step(engine::Runtime::kFixedDelta);
  for (auto _ : state) rt.step(engine::Runtime::kFixedDelta);
  // The flags turn the count into time per iteration divided by n, in seconds: a 50 us step over
  // 1,000 behaviours reads as 50 ns.
  state.counters["ns_per_behaviour"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EveryFrameDispatch)->Arg(1000);

void BM_WaitingRoutines(benchmark::State& state) {
  engine::Runtime rt;
  auto& scene = rt.newScene();
  for (int i = 0; i < 1000; ++i) {
    auto& w = scene.create("w").add<Waiter>();
    w.startRoutine(w.waitLong());
  }
  for (auto _ : state) rt.step(engine::Runtime::kFixedDelta);
}
BENCHMARK(BM_WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneFile(benchmark::State& state) {
  // Registered before the load, because the file names its components by this string.
  engine::TypeRegistry::instance()
      .add<Tagged>("BenchTagged")
      .field("speed", &Tagged::speed)
      .field("count", &Tagged::count)
      .field("target", &Tagged::target);
  auto dir = std::filesystem::temp_directory_path() / "vexlot-bench-scene";
  std::filesystem::create_directories(dir);
  {
    nlohmann::json objects = nlohmann::json::array();
    // 200 parents with 9 children each make the 2,000 objects reported below; the 1,800 children
    // each carry a component whose target is their own parent.
    for (int g = 0; g < 200; ++g) {
      nlohmann::json children = nlohmann::json::array();
      for (int c = 0; c < 9; ++c)
        children.push_back({{"name", "c" + std::to_string(c)},
                            {"position", {c, 0, g}},
                            {"components", {{{"type", "BenchTagged"}, {"speed", c}, {"target", "g" + std::to_string(g)}}}}});
      objects.push_back({{"name", "g" + std::to_string(g)}, {"tag", "Player"}, {"children", children}});
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first load.
    std::ofstream(dir / "big.json") << nlohmann::json{{"objects", objects}}.dump();
  }
  engine::RuntimeOptions opts;
  opts.assetDir = dir.string();
  engine::Runtime rt(opts);
  for (auto _ : state) rt.loadSceneFileNow("big.json");
  state.counters["objects"] = 2000;
  // Removed only after the loop, since every iteration loads the file by name.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSceneFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
