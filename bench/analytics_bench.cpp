// Analytics costs. Targets: LogEvent on the main thread <= 2 us median; 100,000 events committed
// by the client's thread in <= 1 s; the funnel over 1,000,000 events in <= 2 s from the local
// store, and <= 1 s in ClickHouse (BM_FunnelClickHouse, run only when VEXLOT_CLICKHOUSE_URL names
// a server whose vexlot.events table it may fill).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/levels/funnel.h"
#include "sdk/analytics/sandbox/clickhouse_upload.h"
#include "sdk/analytics/sandbox/event_store.h"
#include "sdk/analytics/sandbox/local_client.h"

namespace {

using namespace sdk::analytics::sandbox;

class TempDir {
 public:
  // mkdtemp overwrites the six X characters in place, so the template has to be a writable array.
  // A failure throws from the constructor, and then no destructor runs and nothing is deleted.
  TempDir() {
    char tmpl[] = "/tmp/vexlot-analytics-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
  }
  ~TempDir() { std::filesystem::remove_all(dir_); }
  std::string store() const { return dir_ + "/analytics.db"; }

 private:
  std::string dir_;
};

// The events of `players` runs through 40 levels: a start per attempt, a failure on every third
// attempt, a completion on the others.
std::vector<StoredEvent> playedEvents(size_t total) {
  std::vector<StoredEvent> out;
  out.reserve(total);
  // Attempts 0 and 1 of a level fail and attempt 2 completes it, so a level gives six events and a
  // full run 240. For a total of 1,000,000 that is 4,166 full runs (999,840 events) and a last run
  // of 160, which stops in level 26 after its second failure.
  for (int run = 0; out.size() < total; ++run) {
    const std::string id = "run" + std::to_string(run);
    int64_t seq = 0;
    for (int level = 0; level < 40 && out.size() < total; ++level)
      for (int attempt = 0; attempt < 3 && out.size() < total; ++attempt) {
        // seq restarts at 1 in each run and fills two fields, so both rise together in the order
        // of play.
        out.push_back({id, ++seq, "_Startlevel_" + std::to_string(level), seq, {}});
        // The size is checked again between the pair, so an odd total ends on a start without an
        // outcome.
        if (out.size() < total) out.push_back({id, ++seq, (attempt == 2 ? "_Completelevel_" : "_Faillevel_") + std::to_string(level), seq, {}});
        if (attempt == 2) break;
      }
  }
  return out;
}

void BM_LogEvent(benchmark::State& state) {
  // Declared before the client, so it is destroyed after it: the folder is deleted only once the
  // client is gone.
  TempDir dir;
  ClientOptions o;
  o.storePath = dir.store();
  LocalClient client(o);
  client.setAnalyticsCollectionEnabled(true);
  const std::string name = "_Completelevel_12";
  for (auto _ : state) client.logEvent(name);
  // Waits outside the timed loop, so the figure covers the logEvent calls alone.
  client.flushAndWait(std::chrono::seconds(60));
}
BENCHMARK(BM_LogEvent)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Commit100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    ClientOptions o;
    o.storePath = dir.store();
    auto client = std::make_unique<LocalClient>(o);
    client->setAnalyticsCollectionEnabled(true);
    // The clock covers queuing the events and waiting for their commit, not opening the client.
    state.ResumeTiming();
    for (int i = 0; i < 100000; ++i) client->logEvent("_Startlevel_7");
    if (!client->flushAndWait(std::chrono::seconds(60))) state.SkipWithError("not committed");
    state.PauseTiming();
    // Each iteration has its own client and store, so the count must be exactly this round's.
    if (client->stats().committed != 100000) state.SkipWithError("events missing");
    client.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Commit100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FunnelLocalStore(benchmark::State& state) {
  TempDir dir;
  {
    // The inner block destroys this store object before the timed loop reads the same path.
    auto store = EventStore::open(dir.store(), nullptr);
    if (!store->append(playedEvents(1'000'000))) throw std::runtime_error(store->error());
  }
  for (auto _ : state) benchmark::DoNotOptimize(levels::foldFunnel(levels::storeCounts(dir.store())));
}
BENCHMARK(BM_FunnelLocalStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FunnelClickHouse(benchmark::State& state) {
  const char* url = std::getenv("VEXLOT_CLICKHOUSE_URL");
  if (!url) {
    state.SkipWithError("VEXLOT_CLICKHOUSE_URL is not set");
    // After SkipWithError this loop makes no pass, and the return below keeps the null url from
    // insertUrl.
    for (auto _ : state) {
    }
    return;
  }
  const std::vector<StoredEvent> events = playedEvents(1'000'000);
  std::atomic<bool> cancel{false};
  Transport post = curlTransport({3000, 120000});
  // Ten posts of 100,000 rows, all before the timed loop. Nothing here removes them, and the run
  // ids repeat, so another run posts the same events again.
  for (size_t i = 0; i < events.size(); i += 100000) {
    std::vector<StoredEvent> part(events.begin() + static_cast<long>(i), events.begin() + static_cast<long>(std::min(events.size(), i + 100000)));
    if (!post(insertUrl(url), jsonEachRow(part), cancel).ok()) {
      state.SkipWithError("insert failed");
      for (auto _ : state) {
      }
      return;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(levels::foldFunnel(levels::clickHouseCounts(url)));
}
BENCHMARK(BM_FunnelClickHouse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
