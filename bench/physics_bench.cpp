// One physics step of a parking lot plus the rays a frame casts.
// Targets: <= 30 us median per frame at 60 boxes (30 moving) and 30 bounded rays, on one core;
// the same work at 300 boxes is reported alongside.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics/physics.h"
#include "engine/runtime.h"

namespace {

using engine::Object;
using engine::Vec3;

// Rows of cars 2 apart, every other one a moving body that swings into its neighbours.
void physicsFrame(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  engine::Runtime rt;
  rt.console().setStdout(false);
  engine::Scene& scene = rt.newScene("lot");
  std::vector<Object*> movers;
  std::vector<Vec3> homes;
  for (int i = 0; i < boxes; ++i) {
    Object& o = scene.create("Car");
    Vec3 home(static_cast<float>(i % 10) * 2.0f, 0, static_cast<float>(i / 10) * 3.0f);
    o.transform().setLocalPosition(home);
    o.add<engine::BoxCollider>().size = Vec3(1, 1, 2);
    if (i % 2 == 0) {
      o.add<engine::Body>();
      movers.push_back(&o);
      homes.push_back(home);
    }
  }
  engine::PhysicsWorld& world = rt.system<engine::PhysicsWorld>();
  world.onPhysics(rt);

  const int rows = (boxes + 9) / 10;
  float t = 0;
  int hits = 0;
  for (auto _ : state) {
    t += engine::Runtime::kFixedDelta;
    for (size_t k = 0; k < movers.size(); ++k)
      movers[k]->transform().setLocalPosition(homes[k] + Vec3(1.2f * std::sin(3 * t + static_cast<float>(k)), 0, 0));
    world.onPhysics(rt);
    engine::RayHit hit;
    for (int r = 0; r < 30; ++r) {
      bool found = r % 2 == 0
                       // along a row, as a car looks ahead
                       ? world.raycast(Vec3(-2, 0, static_cast<float>(r / 2 % rows) * 3.0f), Vec3(1, 0, 0), 20.0f, hit)
                       // straight down onto the lot, as a tap does
                       : world.raycast(Vec3(static_cast<float>(r % 10) * 2.0f, 20, static_cast<float>(r % rows) * 3.0f),
                                       Vec3(0, -1, 0), 40.0f, hit);
      hits += found;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs"] = static_cast<double>(world.touchingPairCount());
}

BENCHMARK(physicsFrame)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
