// The level tools.
// Targets, on one core: solving all 40 shipped levels (checks, the blocking model, and the real
// game playing each order in the level scene) <= 10 s; generating a proved 20-car level <= 5 s.
// The model alone over the 40 levels is reported alongside.
#include <benchmark/benchmark.h>

#include "app/levels/level_generator.h"
#include "app/levels/level_solver.h"
#include "app/lib/startup.h"
#include "gameplay/level_file.h"

namespace {

std::vector<std::string> shippedPaths() {
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(app::gameRuntimeOptions().assetDir + "/" + levelFileName(i));
  return paths;
}

void solveShipped(benchmark::State& state, bool play) {
  engine::Harness h = levels::makePlayHarness();
  const std::vector<std::string> paths = shippedPaths();
  levels::SolveOptions options;
  options.verify = play;
  for (auto _ : state) {
    int solved = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
      options.play.levelIndex = static_cast<int>(i);
      solved += levels::solveLevel(levels::checkLevelFile(paths[i]), h, options).solved;
    }
    if (solved != static_cast<int>(paths.size())) state.SkipWithError("a shipped level did not solve");
  }
}

void solveAllShippedLevels(benchmark::State& state) { solveShipped(state, true); }
void modelAllShippedLevels(benchmark::State& state) { solveShipped(state, false); }

void generateTwentyCarLevel(benchmark::State& state) {
  engine::Harness h = levels::makePlayHarness();
  uint32_t seed = 1;
  int failed = 0;
  for (auto _ : state) {
    levels::GenerateOptions o;
    o.seed = seed++;
    o.cars = 20;
    o.difficulty = 0.7f;
    // A seed whose builds all fail the proof is the generator's documented outcome, not a fault of
    // the run: it is counted, and the time it took stays in the figure.
    try {
      benchmark::DoNotOptimize(levels::generateLevel(o, h));
    } catch (const levels::GenerateError&) {
      ++failed;
    }
  }
  state.counters["failed"] = failed;
  state.counters["seeds"] = static_cast<double>(seed - 1);
}

}  // namespace

BENCHMARK(solveAllShippedLevels)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(modelAllShippedLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(generateTwentyCarLevel)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
