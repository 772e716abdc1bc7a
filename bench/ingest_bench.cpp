// Ingestion into the two-shard cluster through the game's own upload code: many clients at once
// (each a LocalClient with its store, its uploader thread and libcurl posts of 1,000-row
// batches), every client's store filled with rows to upload before the clock starts. Reports
// rows per second into the cluster and the 99th-percentile time of one batch's post.
// Targets: >= 50,000 rows/s with 32 clients; p99 batch <= 500 ms.
//
// Runs only when VEXLOT_CLICKHOUSE_CLUSTER names the nodes' HTTP addresses, separated by spaces
// (`scripts/clickhouse-cluster.sh start DIR` prints them; the cluster's tables get filled):
//   VEXLOT_CLICKHOUSE_CLUSTER="$(tr '\n' ' ' < DIR/urls)" build/bench/bench/bench_ingest_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/analytics/sandbox/client_parts.h"
#include "sdk/analytics/sandbox/clickhouse_upload.h"
#include "sdk/analytics/sandbox/event_store.h"
#include "sdk/analytics/sandbox/local_client.h"

namespace {

using namespace sdk::analytics::sandbox;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRowsPerClient = 20000;

std::vector<std::string> clusterUrls() {
  std::vector<std::string> urls;
  if (const char* env = std::getenv("VEXLOT_CLICKHOUSE_CLUSTER")) {
    std::istringstream in(env);
    for (std::string u; in >> u;) urls.push_back(u);
  }
  return urls;
}

// A store holding `rows` events of one install, none uploaded yet.
void fillStore(const std::string& path, int64_t rows) {
  auto store = EventStore::open(path, nullptr);
  const std::string install = newRunId(), run = newRunId();
  store->setInstallId(install);
  store->addRun(run, {install, kAppVersion, kPlatform});
  std::vector<StoredEvent> events;
  events.reserve(static_cast<size_t>(rows));
  for (int64_t i = 0; i < rows; ++i)
    events.push_back({run, i + 1, "_Startlevel_" + std::to_string(i % 40), 1'800'000'000'000 + i, {}});
  if (!store->append(events)) throw std::runtime_error(store->error());
}

void BM_IngestIntoCluster(benchmark::State& state) {
  const std::vector<std::string> urls = clusterUrls();
  if (urls.empty()) {
    state.SkipWithError("VEXLOT_CLICKHOUSE_CLUSTER is not set");
    for (auto _ : state) {
    }
    return;
  }
  const int clients = static_cast<int>(state.range(0));
  std::mutex m;
  std::vector<double> latencies;
  int64_t rows = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    char tmpl[] = "/tmp/vexlot-ingest-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path dir = tmpl;
    for (int c = 0; c < clients; ++c) fillStore((dir / ("c" + std::to_string(c) + ".db")).string(), kRowsPerClient);
    Transport curl = curlTransport({3000, 60000});
    state.ResumeTiming();
    const auto start = Clock::now();
    std::vector<std::unique_ptr<LocalClient>> running;
    for (int c = 0; c < clients; ++c) {
      ClientOptions o;
      o.storePath = (dir / ("c" + std::to_string(c) + ".db")).string();
      o.uploadEndpoint = urls[static_cast<size_t>(c) % urls.size()];
      o.uploadBatch = 1000;
      o.transport = [&](const std::string& url, const std::string& body, const std::atomic<bool>& cancel) {
        const auto t0 = Clock::now();
        PostResult r = curl(url, body, cancel);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::lock_guard lock(m);
        latencies.push_back(ms);
        return r;
      };
      running.push_back(std::make_unique<LocalClient>(std::move(o)));
    }
    for (auto& c : running)
      if (!c->waitUploaded(std::chrono::minutes(5))) state.SkipWithError("a client did not finish uploading");
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    rows += kRowsPerClient * clients;
    state.PauseTiming();
    running.clear();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["rows_per_s"] = seconds > 0 ? static_cast<double>(rows) / seconds : 0;
  state.counters["p99_batch_ms"] = latencies.empty() ? 0 : latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  state.counters["batches"] = static_cast<double>(latencies.size());
}
BENCHMARK(BM_IngestIntoCluster)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
