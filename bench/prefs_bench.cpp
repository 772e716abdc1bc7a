// Preferences store costs. Targets: getInt <= 100 ns; setInt (one commit each) <= 200 us median.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/prefs.h"

namespace {

// A store in a fresh directory under /tmp, removed afterwards; 100 keys, as a player's store holds.
class TempStore {
 public:
  TempStore() {
    char tmpl[] = "/tmp/vexlot-prefs-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    prefs_ = engine::Prefs::open(dir_ + "/prefs.db");
    for (int i = 0; i < 100; ++i) prefs_->setInt("key" + std::to_string(i), i);
  }
  ~TempStore() {
    prefs_.reset();
    std::filesystem::remove_all(dir_);
  }
  engine::Prefs& prefs() { return *prefs_; }

 private:
  std::string dir_;
  std::unique_ptr<engine::Prefs> prefs_;
};

void BM_GetInt(benchmark::State& state) {
  TempStore store;
  const std::string key = "key57";
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().getInt(key));
}
BENCHMARK(BM_GetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetIntCommit(benchmark::State& state) {
  TempStore store;
  const std::string key = "key57";
  int32_t value = 0;
  for (auto _ : state)
    if (!store.prefs().setInt(key, ++value)) state.SkipWithError("write failed");
}
BENCHMARK(BM_SetIntCommit)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
