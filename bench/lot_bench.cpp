// The lot model on the densest shipped level (level_034, 30 cars).
// Target: the hint's answer (which parked car can leave now) <= 50 us, in any state of the lot.
// Building the model (every car swept, the graph, the runs' ground) happens once per level start
// and is reported alongside.
#include <benchmark/benchmark.h>

#include "app/lib/startup.h"
#include "gameplay/level_file.h"
#include "lot/lot_model.h"

namespace {

LevelDesc densest() { return loadLevelFile(app::gameRuntimeOptions().assetDir + "/" + levelFileName(34)); }

int index(const LevelDesc& level, const std::string& id) {
  for (size_t i = 0; i < level.cars.size(); ++i)
    if (level.cars[i].id == id) return static_cast<int>(i);
  return 0;
}

void buildModel(benchmark::State& state) {
  const LevelDesc level = densest();
  for (auto _ : state) benchmark::DoNotOptimize(lot::LotModel(level));
}

// state.range(0): 0 every car parked; 1 ten cars gone; 2 eight gone, two driving (with bodies
// halfway along their runs) and one pushed off its spot.
void hintAnswer(benchmark::State& state) {
  const LevelDesc level = densest();
  const lot::LotModel model(level);
  std::vector<lot::CarNow> cars(level.cars.size());
  if (state.range(0) >= 1)
    for (const char* id : {"A2", "A4", "Bx4", "Gx2", "A6", "A7", "Bx1", "F3", "F4", "F6"})
      cars[static_cast<size_t>(index(level, id))].state = lot::CarState::Gone;
  if (state.range(0) == 2) {
    for (const char* id : {"F4", "F6"}) {
      const int c = index(level, id);
      const lot::CarSweep& s = model.sweep(c);
      cars[static_cast<size_t>(c)] = {lot::CarState::Moving, s.bodies[s.bodies.size() / 2]};
    }
    const int nudged = index(level, "E6");
    lot::OrientedRect body = lot::parkedBody(level.cars[static_cast<size_t>(nudged)]);
    body.centre += body.forward * 0.3f;
    cars[static_cast<size_t>(nudged)] = {lot::CarState::Moving, body};
  }
  int hint = -1;
  for (auto _ : state) {
    hint = model.hintCar(cars);
    benchmark::DoNotOptimize(hint);
  }
  if (state.range(0) != 2 && hint < 0) state.SkipWithError("no car named");
}

}  // namespace

BENCHMARK(buildModel)->Unit(benchmark::kMillisecond);
BENCHMARK(hintAnswer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
