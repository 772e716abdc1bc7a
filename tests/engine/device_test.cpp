/*
 * Checks the device layer against a console that collects log lines, so refusals are judged by
 * both the return value and the message. Opening an address is tested twice: a simulated mode only
 * records what would be opened, while the real path launches a script found through PATH. Memory
 * and network state come from virtual OS queries that a subclass replaces, and optional overrides
 * sit on top of them. The rest covers the shifted clock, the vibration hook and the text names of
 * the network states. The launch test changes the process-wide PATH and puts it back afterwards.
 */
#include "engine/device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/console.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct UrlCase {
  std::string url;
  bool accepted;
  // Left empty for accepted addresses, where the console has to stay silent.
  std::string mentioned;  // for refusals: text the console line must contain
};

TEST(DeviceTest, OpenUrlAcceptsOnlyHttpAndHttpsWithAHost) {
  const std::vector<UrlCase> cases = {
      {"https://example.org/path?q=1#top", true, ""},
      {"http://example.org", true, ""},
      {"HTTPS://x.org", true, ""},
      {"hTtP://localhost:8080/x", true, ""},
      {"http://[::1]:8080/", true, ""},
      {"https://user@host.org/", true, ""},
      {"javascript:alert(1)", false, "'javascript'"},
      {"file:///etc/passwd", false, "'file'"},
      {"ftp://x.org/", false, "'ftp'"},
      {"mailto:someone@x.org", false, "'mailto'"},
      {"example.org", false, "scheme"},
      {"", false, "scheme"},
      {"http://", false, "host"},
      {"http:///path", false, "host"},
      {"https://:443/", false, "host"},
      {"http://[]/", false, "host"},
      {"https:x.org", false, "host"},
      {"http://a b", false, "spaces"},
      {"http://a\tb.org", false, "control"},
      {"http://x.org/\nSet-Cookie:1", false, "control"},
      {std::string("http://x.org/\0z", 15), false, "control"},
      {"http://x.org/\x7f", false, "control"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("url: " + c.url);
    // Console and device are new for each case, so exactly one opened address or one log line can
    // be expected.
    Console console;
    console.setStdout(false);
    Device device(&console);
    // Accepted addresses are recorded without starting a handler, so the table can run without
    // opening a browser.
    device.setSimulateOpen(true);

    // The static check and openUrl() must agree, since callers may ask the first before calling
    // the second.
    EXPECT_EQ(Device::isOpenableUrl(c.url), c.accepted);
    EXPECT_EQ(device.openUrl(c.url), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(device.openedUrls(), std::vector<std::string>{c.url});
      EXPECT_TRUE(console.lines().empty());
    } else {
      EXPECT_TRUE(device.openedUrls().empty());
      auto lines = console.lines();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].level, LogLevel::Warning);
      EXPECT_NE(lines[0].text.find(c.mentioned), std::string::npos) << lines[0].text;
      // Matters for the case with a line break before "Set-Cookie": echoing the address would let
      // it forge a second log line.
      EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << "the address leaked into the log line";
    }
  }
}

// The real path: xdg-open is looked up on PATH and gets the address as one argument, untouched by
// any shell. A stand-in script records what it received.
TEST(DeviceTest, OpenUrlStartsXdgOpenWithTheAddressAsOneArgument) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/vexlot-device-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string received = dir + "/received";
  {
    std::ofstream script(dir + "/xdg-open");
    // The script sets its own PATH because it inherits the one set below, which holds nothing but
    // the script, and mv would not be found. It writes to a .part file and renames it, so the
    // waiting loop never sees a half-written result.
    script << "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s' \"$1\" > '" << received << ".part' && mv '" << received << ".part' '"
           << received << "'\n";
  }
  ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0755), 0);
  fs::create_directories(dir + "/empty");
  const char* oldPath = std::getenv("PATH");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv.
  const std::string savedPath = oldPath ? oldPath : "";

  Console console;
  console.setStdout(false);
  Device device(&console);

  // With an empty folder as the whole PATH there is no xdg-open to find, so the call must report
  // an error and record nothing as opened.
  setenv("PATH", (dir + "/empty").c_str(), 1);
  EXPECT_FALSE(device.openUrl("https://example.org/"));
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(device.openedUrls().empty());

  // Full of characters a shell would act on: & and ; split commands, $( ) and backquotes run them,
  // and the quotes would be stripped. Equality with the received text shows that none were
  // interpreted.
  const std::string url = "https://example.org/?a=1&b=$(touch${IFS}pwned);c='d'|e`f`";
  setenv("PATH", dir.c_str(), 1);
  EXPECT_TRUE(device.openUrl(url));
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(device.openedUrls(), std::vector<std::string>{url});

  // The handler runs on its own; waiting for its output is bounded.
  for (int i = 0; i < 1000 && !fs::exists(received); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above gives up after 1000 x 10 ms, about 10 seconds. If the file never appeared, the
  // read yields an empty string and the comparison fails.
  std::ifstream in(received, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), url);
  // The name is relative, so this looks in the test's working directory, where the touch inside
  // the address would have left its file if run from here.
  EXPECT_FALSE(fs::exists("pwned"));
  fs::remove_all(dir);
}

// Replaces the OS queries with fixed answers, so the order of precedence can be tested on any
// machine.
class FakeOsDevice : public Device {
 protected:
  int osMemoryMB() const override { return 3000; }
  Reachability osReachability() const override { return Reachability::LocalNetwork; }
};

TEST(DeviceTest, OverridesWinOverTheOs) {
  FakeOsDevice d;
  EXPECT_EQ(d.memoryMB(), 3000);
  EXPECT_EQ(d.reachability(), Reachability::LocalNetwork);
  // A local network counts as online, as does a carrier connection further down; None does not.
  EXPECT_TRUE(d.online());

  d.overrideMemoryMB(512);
  d.overrideReachability(Reachability::None);
  EXPECT_EQ(d.memoryMB(), 512);
  EXPECT_EQ(d.reachability(), Reachability::None);
  EXPECT_FALSE(d.online());
  d.overrideReachability(Reachability::Carrier);
  EXPECT_TRUE(d.online());

  // nullopt removes an override, which is different from setting a value: the OS answers show
  // through again.
  d.overrideMemoryMB(std::nullopt);
  d.overrideReachability(std::nullopt);
  EXPECT_EQ(d.memoryMB(), 3000);
  EXPECT_EQ(d.reachability(), Reachability::LocalNetwork);

  EXPECT_GT(Device().memoryMB(), 0);  // the real OS figure
}

TEST(DeviceTest, ClockOffsetShiftsNow) {
  Device d;
  d.setClockOffset(std::chrono::hours(-30));
  // The clock is read on both sides of d.now(), so the shifted time must lie between before - 30 h
  // and after - 30 h, however slowly the test runs.
  auto before = std::chrono::system_clock::now();
  auto shifted = d.now();
  auto after = std::chrono::system_clock::now();
  EXPECT_GE(shifted, before - std::chrono::hours(30));
  EXPECT_LE(shifted, after - std::chrono::hours(30));
}

TEST(DeviceTest, EachVibrationIsCountedAndReachesTheHook) {
  Device d;
  int shakes = 0;
  d.setVibrationHook([&] { ++shakes; });
  d.vibrate();
  d.vibrate();
  EXPECT_EQ(d.vibrationCount(), 2);
  EXPECT_EQ(shakes, 2);
}

TEST(DeviceTest, ReachabilityNames) {
  // Matching is exact: capitals, a leading space and unknown words give nullopt instead of a
  // nearest guess. Names that parse must also convert back to the same text.
  const std::vector<std::pair<std::string, std::optional<Reachability>>> cases = {
      {"none", Reachability::None},
      {"carrier", Reachability::Carrier},
      {"lan", Reachability::LocalNetwork},
      {"LAN", std::nullopt},
      {"", std::nullopt},
      {"wifi", std::nullopt},
      {" lan", std::nullopt},
  };
  for (auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseReachability(text), expected);
    if (expected) {
      EXPECT_EQ(toString(*expected), text);
    }
  }
}

}  // namespace
}  // namespace engine
