/*
 * Plays simulated players day by day, each as a child process on its own folder, then compares the
 * rows in their stores with those in ClickHouse. The players are drawn from one seed on the
 * calling thread, and each day's sessions then run on a pool of threads. A day's threads are
 * joined before the next day starts, because the choice to come back reads the fails of the day
 * before. After the last day the rows still in the stores are uploaded, and only then are the
 * counts compared. A mutex guards the session total and the progress line, while each player is
 * handled by one thread at a time.
 */
#include "app/levels/fleet.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/levels/studio_data.h"
#include "engine/web_address.h"
#include "sdk/analytics/sandbox/local_client.h"

extern char** environ;

namespace levels {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kDaySeconds = 86400;

// The settings are drawn once in makePlayers; active, failsLastDay and gaveUpLastDay change from
// day to day. Each player has its own generator, so its draws do not depend on the order in which
// threads run.
struct Player {
  int id = 0;
  fs::path dir;
  std::string endpoint;
  double mistakes = 0;
  int patience = 1;
  int levelsPerDay = 3;
  double comeBack = 0.9;  ///< chance to return the next day, before frustration
  bool active = true;
  int failsLastDay = 0;
  bool gaveUpLastDay = false;
  std::mt19937_64 rng;
};

// All players are drawn from one generator in a fixed order, so adding, removing or reordering a
// draw gives different players for the same seed.
std::vector<Player> makePlayers(const FleetOptions& o, const fs::path& dir) {
  std::mt19937_64 rng(o.seed);
  std::normal_distribution<double> skill(0.3, 0.15);
  // The lower bound must not exceed the upper one: a limit of 4 draws from 2 to 4, a limit of 1
  // always gives 1.
  std::uniform_int_distribution<int> patience(1, 5), levels(std::min(2, o.levelsPerSession), o.levelsPerSession);
  std::uniform_real_distribution<double> comeBack(0.7, 0.97);
  std::vector<Player> players(static_cast<size_t>(o.players));
  for (int i = 0; i < o.players; ++i) {
    Player& p = players[static_cast<size_t>(i)];
    p.id = i + 1;
    char name[32];
    std::snprintf(name, sizeof name, "player-%04d", p.id);
    p.dir = dir / name;
    // Addresses are dealt in turn: with two of them, players 1, 3 and 5 get the first. The list
    // must not be empty, or the remainder divides by zero; runFleet checks that first.
    p.endpoint = o.clickhouse[static_cast<size_t>(i) % o.clickhouse.size()];
    // A normal distribution has no bounds, so a draw of -0.1 becomes 0.02 and one of 0.9 becomes
    // 0.8.
    p.mistakes = std::clamp(skill(rng), 0.02, 0.8);
    p.patience = patience(rng);
    p.levelsPerDay = levels(rng);
    p.comeBack = comeBack(rng);
    // Seed 1 gives player 2 the value 7921. The factor keeps nearby fleet seeds from handing the
    // same value to different players while a fleet has fewer than 7919 of them.
    p.rng.seed(o.seed * 7919 + static_cast<uint64_t>(p.id));
  }
  return players;
}

// The game's own folder holds vexlot; this tool lives in its levels/ folder.
std::string findGame(const std::string& given) {
  if (!given.empty()) return given;
  std::error_code ec;
  // This link exists on Linux. Where it cannot be read, ec is set and the search ends in the
  // exception below, which asks for a path. A tool at /a/levels/tool looks for /a/vexlot.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path game = self.parent_path().parent_path() / "vexlot";
    if (fs::exists(game)) return game.string();
  }
  throw std::runtime_error("fleet: cannot find the game next to this tool; give --game PATH");
}

// Runs the game with `args`, its output into `outPath`; the exit status (-1 when it could not run).
int runProcess(const std::vector<std::string>& args, const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of descriptor 1: the actions run in order, and errors then share the
  // output's file and write position.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which therefore have to outlive the spawn call.
  // The list must end with a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Does not search PATH, so the first argument has to be a usable path. The error comes back as
  // the return value, not through errno.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait before the child ends, so the call is repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit status and is reported as -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One day of a player: the game run once, its session line read back.
// Day d's session falls between 08:00 and 22:00 UTC of the d-th day after today.
void playDay(Player& p, int day, const std::string& game, int& sessions) {
  std::uniform_int_distribution<int64_t> hour(8 * 3600, 22 * 3600);
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Midnight UTC of today, less the present time, plus the day and the drawn hour. At 10:00 (36000
  // s), day 2 with a draw of 12:00 (43200 s) gives -36000 + 172800 + 43200 = 180000 s, which is
  // noon two days on. On day 0 the offset is negative when the drawn hour has already passed.
  const int64_t offset = (now / kDaySeconds) * kDaySeconds - now + day * kDaySeconds + hour(p.rng);
  const std::string out = (p.dir / "session.txt").string();
  std::vector<std::string> args = {game,
                                   "--autoplay",
                                   "--data-dir",
                                   p.dir.string(),
                                   "--mistakes",
                                   std::to_string(p.mistakes),
                                   "--session-levels",
                                   std::to_string(p.levelsPerDay),
                                   "--patience",
                                   std::to_string(p.patience),
                                   "--clock-offset",
                                   std::to_string(offset),
                                   "--analytics-endpoint",
                                   p.endpoint};
  runProcess(args, out);
  ++sessions;
  std::ifstream in(out);
  // Cleared first, so a run that prints no session line counts as a day without fails instead of
  // repeating the previous day's.
  p.failsLastDay = 0;
  p.gaveUpLastDay = false;
  for (std::string line; std::getline(in, line);) {
    int completed = 0, failed = 0;
    // Both numbers are converted only when the text before them matches as well, so other output
    // lines are passed over. If several lines match, the last one counts.
    if (std::sscanf(line.c_str(), "autoplay: session: %d completed, %d failed", &completed, &failed) == 2) {
      p.failsLastDay = failed;
      p.gaveUpLastDay = line.find("gave up") != std::string::npos;
    }
  }
}

// Runs fn(i) for i in [0, n) on `jobs` threads.
void parallel(int n, int jobs, const std::function<void(int)>& fn) {
  // Threads take the next index when they are free, so one long session does not hold up a fixed
  // share of the others. With n = 0 a single thread starts and finds nothing to do. fn is called
  // from several threads at once and must not throw, since nothing in the thread catches it.
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < std::max(1, std::min(jobs, n)); ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < n;) fn(i);
    });
  // After the joins the caller can read what fn wrote without a lock.
  for (auto& t : threads) t.join();
}

// What is left in a store goes up through the client's own upload, as the game's next start would.
bool drain(const Player& p, int seconds) {
  sdk::analytics::sandbox::ClientOptions o;
  o.storePath = (p.dir / "analytics.db").string();
  o.uploadEndpoint = p.endpoint;
  o.backoffFirst = std::chrono::milliseconds(200);
  o.backoffCap = std::chrono::milliseconds(2000);
  sdk::analytics::sandbox::LocalClient client(o);
  return client.waitUploaded(std::chrono::seconds(seconds));
}

}  // namespace

FleetResult runFleet(const FleetOptions& o, std::ostream& out, std::ostream& err) {
  if (o.clickhouse.empty()) throw std::runtime_error("fleet: give --clickhouse URL");
  for (const std::string& url : o.clickhouse)
    if (!sdk::analytics::sandbox::isUploadEndpoint(url) || !engine::hostIsLoopback(url))
      throw std::runtime_error("fleet: '" + url + "' is not an http or https address on loopback");
  const std::string game = findGame(o.game);
  fs::path dir = o.dir;
  if (dir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "vexlot-fleet-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which afterwards holds the
    // folder's real name.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("fleet: cannot make a temporary folder");
    dir = tmpl;
  }
  fs::create_directories(dir);
  std::vector<Player> players = makePlayers(o, dir);
  for (const Player& p : players) fs::create_directories(p.dir);
  // hardware_concurrency may return 0 when the number of cores is unknown.
  const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  out << "fleet: " << o.players << " players over " << o.days << " days after their install, " << jobs << " at a time, in " << dir.string()
      << "\n"
      << std::flush;

  FleetResult result;
  const auto start = Clock::now();
  std::mutex m;
  // Includes the last day: days = 7 makes eight rounds, 0 to 7.
  for (int day = 0; day <= o.days; ++day) {
    std::vector<int> today;
    for (Player& p : players) {
      if (!p.active) continue;
      if (day > 0) {
        // Each fail of the day before, and giving up, make a return less likely.
        const double frustration = p.failsLastDay + (p.gaveUpLastDay ? 2.0 : 0.0);
        // With comeBack 0.9, two fails and a give-up, frustration is 4 and the chance is 0.9 *
        // exp(-1.2), about 0.27. Without fails it stays 0.9.
        const double chance = p.comeBack * std::exp(-0.3 * frustration);
        // The draw uses the player's own generator before the day's threads start, so playDay
        // never shares it with this loop.
        if (std::uniform_real_distribution<double>(0, 1)(p.rng) >= chance) {
          p.active = false;
          continue;
        }
      }
      today.push_back(p.id - 1);
    }
    std::atomic<int> done{0};
    parallel(static_cast<int>(today.size()), jobs, [&](int i) {
      int sessions = 0;
      playDay(players[static_cast<size_t>(today[static_cast<size_t>(i)])], day, game, sessions);
      const int n = ++done;
      // Covers only the shared total and the progress line; the game has already run outside the
      // lock, so sessions stay parallel.
      std::lock_guard lock(m);
      result.sessions += sessions;
      err << "\rfleet: day " << day << "/" << o.days << ": " << n << "/" << today.size() << " players played, " << result.sessions
          << " sessions in all   " << std::flush;
    });
    err << "\n";
    if (!o.afterDay.empty()) {
      // Set here, between two days, when no pool thread is running that could read the
      // environment. The shell started next inherits it.
      setenv("VEXLOT_FLEET_DAY", std::to_string(day).c_str(), 1);
      if (std::system(o.afterDay.c_str()) != 0) err << "fleet: the after-day command failed on day " << day << "\n";
    }
  }
  const auto played = Clock::now();
  std::atomic<int> stuck{0};
  // Goes over all players, also those who left days ago, because their stores may still hold rows.
  parallel(o.players, jobs, [&](int i) {
    if (!drain(players[static_cast<size_t>(i)], o.drainSeconds)) ++stuck;
  });
  const auto drained = Clock::now();
  result.wallSeconds = std::chrono::duration<double>(drained - start).count();
  result.drainSeconds = std::chrono::duration<double>(drained - played).count();
  if (stuck > 0) err << "fleet: " << stuck.load() << " players still had rows to upload after " << o.drainSeconds << " s\n";

  // Row for row: distinct rows per install in every store against the cluster.
  std::map<std::string, InstallCounts> local;
  for (const Player& p : players)
    for (const auto& [install, c] : storeInstallCounts((p.dir / "analytics.db").string())) {
      local[install].events += c.events;
      local[install].studio += c.studio;
    }
  // Only the first address is asked, so with several of them the comparison relies on that server
  // seeing the rows sent to the others.
  const std::map<std::string, InstallCounts> remote = clickHouseInstallCounts(o.clickhouse.front());
  for (const auto& [install, c] : local) {
    result.localEvents += c.events;
    result.localStudio += c.studio;
    auto it = remote.find(install);
    // An install that ClickHouse does not know counts as zero rows, so it disagrees unless its
    // store is empty too.
    const InstallCounts r = it == remote.end() ? InstallCounts{} : it->second;
    if (!(r == c)) {
      // Every disagreement is counted, but only the first ten are printed.
      if (result.mismatched++ < 10)
        err << "fleet: install " << install << ": store " << c.events << " events, " << c.studio << " studio rows; ClickHouse " << r.events
            << ", " << r.studio << "\n";
    }
  }
  // Totals take in all installs ClickHouse returns. One without a local store adds to them but is
  // not counted as a disagreement.
  for (const auto& [install, r] : remote) {
    result.remoteEvents += r.events;
    result.remoteStudio += r.studio;
  }
  result.installs = static_cast<int>(local.size());
  const double rows = static_cast<double>(result.remoteEvents + result.remoteStudio);
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "fleet: %d sessions of %d players in %.1f s (final upload %.1f s); stores: %lld events, %lld studio rows; "
                "ClickHouse: %lld events, %lld studio rows (%.0f rows/s over the run); %d installs, %d disagree\n",
                result.sessions, o.players, result.wallSeconds, result.drainSeconds, static_cast<long long>(result.localEvents),
                static_cast<long long>(result.localStudio), static_cast<long long>(result.remoteEvents),
                static_cast<long long>(result.remoteStudio), result.wallSeconds > 0 ? rows / result.wallSeconds : 0.0, result.installs,
                result.mismatched);
  out << buf << std::flush;
  return result;
}

}  // namespace levels
