// The program as a whole: documented exit codes, one clear line for each refusal, a second
// instance on one data folder refused, signals ending a run cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/cli/run_game.h"
#include "tests/support/child_process.h"
#include "tests/support/refusing_port.h"

namespace clitest {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, not an error. waitForHolder relies on this
// while the lock file does not exist yet.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Counts newline characters, so an unfinished last line is not counted: "a\nb" gives 1. A check
// for exactly one line therefore also demands that the message ends its line.
long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Waits until some process holds a data folder in `dir` (its lock file names it): from then on its
// signal handlers are in place. Returns the folder.
std::string waitForHolder(Game& game, const std::string& parent, bool anyChild = false) {
  // 3000 tries with 10 ms between them give the game at least 30 seconds. After that the empty
  // string is returned, which callers must check before they send a signal.
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> dirs{parent};
    // The children are listed afresh on each try, because a folder the game makes for itself
    // appears only some time after the process has started.
    if (anyChild)
      for (auto& e : fs::directory_iterator(parent)) dirs.push_back(e.path().string());
    // The lock file has to begin with this game's process id. An empty file, or one that starts
    // with another process's number, does not end the wait.
    for (auto& d : dirs)
      if (readFile(d + "/vexlot.lock").rfind(std::to_string(game.pid()), 0) == 0) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

TEST(Cli, HelpListsTheExitCodes) {
  Finished f = run({"--help"});
  EXPECT_EQ(f.status, 0);
  for (const char* code : {"Exit status", "64", "130, 143"}) EXPECT_NE(f.out.find(code), std::string::npos) << f.out;
}

TEST(Cli, NumbersOutOfRangeAreUsageErrorsNamingTheOption) {
  TempDir data;
  // In each case the option at fault is the last but one argument and its bad value the last, as
  // the loop relies on. A longer case such as the screenshot one must keep that order, so that
  // "--at" is the name looked for. Levels 0 and 41 lie just outside the accepted range; level 40
  // is opened by a later test.
  const std::vector<std::vector<std::string>> cases = {
      {"--seconds", "nan"},
      {"--seconds", "1e308"},
      {"--seconds", "-1"},
      {"--frames", "99999999999999999999"},
      {"--frames", "1.5"},
      {"--screenshot", data.path + "/x.png", "--at", "1e308"},
      {"--clock-offset", "inf"},
      {"--memory-mb", "0"},
      {"--level", "0"},
      {"--level", "41"},
      {"--mistakes", "nan"},
      {"--mistakes", "-nan"},
      {"--mistakes", "NaN"},
      {"--mistakes", "1.01"},
  };
  for (auto args : cases) {
    SCOPED_TRACE(args[args.size() - 2] + " " + args.back());
    // Copied before the insert below, which moves the end of args and may reallocate its strings.
    const std::string option = args[args.size() - 2];
    args.insert(args.end(), {"--headless", "--data-dir", data.path});
    Finished f = run(args);
    EXPECT_EQ(f.status, 64) << f.out << f.err;
    EXPECT_NE(f.err.find(option), std::string::npos) << f.err;
  }
}

// Addresses the game is to reach are http or https, or the run does not start.
TEST(Cli, AddressesThatAreNotHttpAreUsageErrorsNamingTheOption) {
  TempDir data;
  for (const char* option : {"--probe-url", "--analytics-endpoint"}) {
    // Besides foreign schemes the list holds an empty address, two with http but no host, and one
    // with a host but no scheme. Each is tried with both options, which makes 16 runs.
    for (const char* address : {"file:///etc/passwd", "data:text/plain,ok", "javascript:alert(1)", "gopher://127.0.0.1/",
                                "", "http://", "http:///path", "//127.0.0.1/"}) {
      SCOPED_TRACE(std::string(option) + " '" + address + "'");
      Finished f = run({"--headless", "--frames", "1", "--data-dir", data.path, option, address});
      EXPECT_EQ(f.status, 64) << f.out << f.err;
      EXPECT_NE(f.err.find(option), std::string::npos) << f.err;
      EXPECT_NE(f.err.find("not an http or https address"), std::string::npos) << f.err;
    }
  }
}

// A replay that cannot be played is a broken replay: exit code 4, naming the step at fault.
TEST(Cli, ReplayClickingWhatIsNotThereOrWithUnknownKeysExitsFour) {
  TempDir data;
  // The first replay is well formed and fails only when its click falls due, so its message
  // carries the time. The second is faulted for its key, and its message has no time.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"([{"at": 0.5, "click": "Canvas/NoSuchButton"}])", "action 0 at 0.50 s: no active UI object at 'Canvas/NoSuchButton'"},
      {R"([{"at": 0.5, "tap": [1, 2], "wait": 3}])", "action 0: unknown key \"wait\""},
  };
  for (auto& [text, says] : cases) {
    SCOPED_TRACE(text);
    const std::string path = data.path + "/replay.json";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the game starts.
    std::ofstream(path) << text;
    // Two seconds take the run past the click at 0.5 s; a run that ended earlier would never reach
    // that step.
    Finished f = run({"--headless", "--seconds", "2", "--data-dir", data.path + "/d", "--replay", path});
    EXPECT_EQ(f.status, 4) << f.out << f.err;
    EXPECT_NE(f.err.find(says), std::string::npos) << f.err;
  }
}

TEST(Cli, LevelOpensThatLevelWithoutTheStartScene) {
  TempDir data;
  Finished f = run({"--headless", "--level", "40", "--frames", "5", "--data-dir", data.path});
  EXPECT_EQ(f.status, 0) << f.err;
  const std::string log = readFile(data.path + "/vexlot.log");
  // The option counts levels from 1 and the logged name from 0, so --level 40 shows up as
  // _Startlevel_39.
  EXPECT_NE(log.find("_Startlevel_39"), std::string::npos) << log;
  EXPECT_EQ(log.find("Admob_Initializing"), std::string::npos) << "the start scene ran:\n" << log;
}

// Curl and its TLS libraries are loaded by a run that needs them (here an upload) and by no other:
// the loader's own account of the files it opens says so.
TEST(Cli, CurlIsLoadedOnlyByARunThatMakesRequests) {
  TempDir data;
  testutil::RefusingPort nobody;
  auto loadsCurl = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--headless", "--level", "1", "--frames", "30", "--data-dir", data.path};
    args.insert(args.end(), extra.begin(), extra.end());
    // LD_DEBUG=files makes the dynamic loader report the libraries it opens on standard error, so
    // the answer is found in f.err among the game's own lines.
    Finished f = run(args, [] { setenv("LD_DEBUG", "files", 1); });
    // The loader's report is long, so a failure prints only the last 3000 characters. The size
    // test keeps the unsigned subtraction from wrapping on shorter text.
    EXPECT_EQ(f.status, 0) << f.err.substr(f.err.size() > 3000 ? f.err.size() - 3000 : 0);
    return f.err.find("file=libcurl.so.4") != std::string::npos;
  };
  EXPECT_FALSE(loadsCurl({}));
  // The upload has no server to reach, yet the run must still exit with 0: trying the request is
  // enough to load the library.
  EXPECT_TRUE(loadsCurl({"--analytics-endpoint", nobody.url()}));
}

TEST(Cli, SecondInstanceOnOneDataFolderIsRefusedAndSignalsStopCleanly) {
  // The exit status is 128 plus the signal number: SIGTERM is 15 and gives 143, SIGINT is 2 and
  // gives 130, the two codes the help text lists.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    TempDir data;
    // 604800 seconds is a week, so the run ends by the signal and not by reaching its own end.
    Game first({"--headless", "--seconds", "604800", "--data-dir", data.path});
    // Without this wait the second instance could take the folder first, or the signal could
    // arrive before the handlers are in place and kill the process outright.
    ASSERT_EQ(waitForHolder(first, data.path), data.path);

    for (const char* mode : {"--headless", "--autoplay"}) {
      Finished second = run({mode, "--frames", "1", "--data-dir", data.path});
      EXPECT_EQ(second.status, 7) << mode;
      EXPECT_EQ(lines(second.err), 1) << second.err;
      EXPECT_NE(second.err.find(data.path), std::string::npos) << second.err;
    }

    first.signal(sig);
    Finished f = first.wait();
    EXPECT_EQ(f.status, 128 + sig) << f.err;
    EXPECT_NE(f.out.find("(stopped)"), std::string::npos) << f.out;
    EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", data.path}).status, 0) << "the lock went with the process";
  }
}

TEST(Cli, ScreenshotRunStopsOnSignalWithoutWritingAFrame) {
  TempDir data;
  const std::string shot = data.path + "/shot.png";
  Game game({"--screenshot", shot, "--at", "604800", "--data-dir", data.path});
  // The frame is due a week into the run, so once the folder is held the signal comes well before
  // there is anything to write.
  ASSERT_EQ(waitForHolder(game, data.path), data.path);
  game.signal(SIGTERM);
  Finished f = game.wait();
  EXPECT_EQ(f.status, 128 + SIGTERM) << f.out << f.err;
  EXPECT_FALSE(fs::exists(shot));
}

TEST(Cli, TwoStartingTogetherOnAFreshFolderOneRunsOneIsRefused) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TempDir data;
    Game a({"--headless", "--frames", "30", "--data-dir", data.path});
    Game b({"--headless", "--frames", "30", "--data-dir", data.path});
    std::vector<int> statuses{a.wait().status, b.wait().status};
    // Either process may win the folder, so the statuses are sorted: 7 and 0 become 0 and 7. Two
    // refusals, 7 and 7, would fail the check below.
    std::sort(statuses.begin(), statuses.end());
    // Both may run when the first is done before the second starts; never a store error.
    EXPECT_TRUE(statuses == std::vector<int>({0, 7}) || statuses == std::vector<int>({0, 0})) << statuses[0] << " " << statuses[1];
  }
}

TEST(Cli, AutoplayStoppedBySignalRemovesItsTemporaryFolder) {
  TempDir tmp;
  // No data folder is given, so autoplay makes its own under TMPDIR. Pointing that at an empty
  // folder of the test lets the last check see whatever is left behind.
  Game game({"--autoplay"}, [&] { setenv("TMPDIR", tmp.path.c_str(), 1); });
  // The folder's name is not known beforehand, so the children of tmp are searched too and any
  // non-empty answer will do.
  ASSERT_FALSE(waitForHolder(game, tmp.path, true).empty());
  game.signal(SIGTERM);
  Finished f = game.wait();
  EXPECT_EQ(f.status, 128 + SIGTERM) << f.out << f.err;
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

TEST(Cli, UnusableStoreIsOneLineAndExitCodeSixForEveryEntryPoint) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir, const std::string& outside)> make;
    bool autoplayToo = true;
    bool asNobody = false;    // run without root, so file permissions apply
  };
  const Case cases[] = {
      {"prefs.db is a folder", [](auto& dir, auto&) { fs::create_directory(dir + "/prefs.db"); }},
      {"prefs.db links elsewhere", [](auto& dir, auto& outside) { fs::create_symlink(outside, dir + "/prefs.db"); }},
      {"vexlot.log links elsewhere", [](auto& dir, auto& outside) { fs::create_symlink(outside, dir + "/vexlot.log"); }},
      {"the data folder is read-only", [](auto& dir, auto&) { fs::permissions(dir, fs::perms(0555)); }, true, true},
      {"the data folder is a file", [](auto& dir, auto&) {
         // fs::remove deletes a folder only when it is empty, which holds here because make runs
         // right after the folder is created.
         fs::remove(dir);
         std::ofstream(dir) << "x";
       }},
  };
  for (const Case& c : cases) {
    // Without root the game must still reach its own program and assets.
    if (c.asNobody && !testutil::closedToUnprivileged().empty()) continue;
    for (const char* mode : {"--headless", "--autoplay"}) {
      if (!c.autoplayToo && std::string(mode) == "--autoplay") continue;
      SCOPED_TRACE(std::string(c.what) + " " + mode);
      // A fresh base for each mode, so that nothing the headless run did to the store can affect
      // the autoplay run.
      TempDir base;
      const std::string dir = base.path + "/data", outside = base.path + "/theirs";
      fs::create_directory(dir);
      { std::ofstream(outside) << "not ours"; }
      c.make(dir, outside);
      Finished f = run({mode, "--frames", "1", "--data-dir", dir}, [&] {
        if (!c.asNobody) return;
        testutil::dropRootFor(base.path);
        chmod(dir.c_str(), 0555);  // dropRootFor hands it over; the owner may not write either
      });
      EXPECT_EQ(f.status, 6) << f.out << f.err;
      EXPECT_EQ(lines(f.err), 1) << f.err;
      // The C++ runtime prints "terminate called" when an exception escapes, so this tells a
      // reported refusal from a crash.
      EXPECT_EQ(f.err.find("terminate"), std::string::npos) << f.err;
      // For the link cases this shows that the game neither wrote through the link nor emptied the
      // file it points to.
      EXPECT_EQ(readFile(outside), "not ours");
    }
  }
}

TEST(Cli, BadAdNetworkConfigIsOneLineNamingFileAndPlaceAndExitCodeTwo) {
  TempDir data;
  const std::string file = data.path + "/ads.json";
  struct Case {
    const char* what;
    const char* text;           // the config file's text; null: the shipped file
    std::vector<std::string> extra;
    std::string expect;         // in the one line
  };
  const Case cases[] = {
      {"invalid JSON", "{\n  \"seed\": 1,\n  \"fill\": {\"banner\": }\n}", {}, file + ": line 3, column"},
      {"unknown key", R"({"fill": {"banner": 1, "poster": 1}})", {}, file + ": at /fill/poster: unknown key"},
      {"out of range", R"({"fill": {"interstitial": 1.5}})", {}, file + ": at /fill/interstitial:"},
      {"missing file", nullptr, {"--ads-config", data.path + "/none.json"}, data.path + "/none.json"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"--headless", "--autoplay"}) {
      SCOPED_TRACE(std::string(c.what) + " " + mode);
      std::vector<std::string> args{mode, "--frames", "1", "--data-dir", data.path + "/d"};
      // A case without text writes no file and passes its own --ads-config through extra, naming a
      // path that does not exist.
      if (c.text) {
        std::ofstream(file, std::ios::trunc) << c.text;
        args.insert(args.end(), {"--ads-config", file});
      }
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      Finished f = run(args);
      EXPECT_EQ(f.status, 2) << f.out << f.err;
      EXPECT_EQ(lines(f.err), 1) << f.err;
      EXPECT_NE(f.err.find(c.expect), std::string::npos) << f.err;
    }
  }
}

TEST(Cli, ReadOnlyStoreWarnsAtStartAndStillRuns) {
  if (auto closed = testutil::closedToUnprivileged(); !closed.empty())
    GTEST_SKIP() << closed << " is closed to other users: the game cannot run here without root";
  TempDir data;
  // The first run creates prefs.db with normal permissions; only then can it be made read-only for
  // the runs that follow.
  ASSERT_EQ(run({"--headless", "--frames", "1", "--data-dir", data.path}).status, 0);
  ASSERT_EQ(chmod((data.path + "/prefs.db").c_str(), 0444), 0);
  // Root may write to a file whatever its mode, so the run has to give up root for 0444 to have an
  // effect.
  Finished f = run({"--headless", "--frames", "1", "--data-dir", data.path}, [&] { testutil::dropRootFor(data.path); });
  EXPECT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(lines(f.err), 1) << f.err;
  EXPECT_NE(f.err.find("progress is not being saved"), std::string::npos) << f.err;
  // Autoplay says so too, and still plays every level the menu opens: what was set is what is read.
  // Its lines go to the log like every run's.
  fs::remove(data.path + "/vexlot.log");
  f = run({"--autoplay", "--data-dir", data.path}, [&] { testutil::dropRootFor(data.path); });
  EXPECT_EQ(f.err.rfind("vexlot: progress is not being saved", 0), 0u) << f.err;
  EXPECT_EQ(f.status, 0) << f.out << f.err;
  // _Startlevel_39 is level 40 counted from 0, so finding it shows that autoplay got as far as the
  // last level although nothing could be saved.
  EXPECT_NE(readFile(data.path + "/vexlot.log").find("fb__Startlevel_39"), std::string::npos);
}

}  // namespace
}  // namespace clitest
