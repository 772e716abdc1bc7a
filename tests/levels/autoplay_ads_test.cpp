// vexlot --headless --autoplay with the sandbox ad network: each level's line says which ads were
// shown; the interstitial comes on the third completion, the rewarded unlock is a watched video,
// and without fill every level is still completed.
#include <sstream>

#include "app/levels/autoplay.h"
#include "app/lib/ad_network.h"
#include "app/lib/consent_setup.h"
#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "level_workbench.h"
#include "state/constantss.h"

namespace levelstest {
namespace {

struct AdRun {
  const char* mode;
  int first;
  const char* lastLine;  // what the stretch's last level line says about ads
  friend void PrintTo(const AdRun& r, std::ostream* os) { *os << r.mode << " from index " << r.first; }
};

class AutoplayAds : public LevelWorkbench, public ::testing::WithParamInterface<AdRun> {};

TEST_P(AutoplayAds, EachLevelLineSaysWhichAdsWereShown) {
  const AdRun& r = GetParam();
  engine::Harness h(app::gameRuntimeOptions());
  h.device().overrideMemoryMB(4096);
  h.device().overrideReachability(engine::Reachability::Carrier);
  app::ConsentSettings consent;
  consent.geography = "eea";
  app::installConsentSandbox(h.runtime(), h.dataDir(), consent);
  auto network = app::installAdNetwork(h.runtime(), {"", r.mode, false});
  levels::AutoplayOptions options{r.first, 3, app::adsShownReport(network), [network] { return network->clicks(); }};
  std::ostringstream out;
  ASSERT_EQ(levels::runAutoplay(h, out, options), 0) << out.str();
  EXPECT_EQ(countLines(out.str(), "; ads: "), 3u) << out.str();
  // Every tap was meant for the game: none may land on an ad, full-screen or banner.
  EXPECT_EQ(countLines(out.str(), "autoplay: 0 accidental ad clicks"), 1u) << out.str();
  std::string last;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (line.find(" won with ") != std::string::npos) last = line;
  EXPECT_NE(last.find(r.lastLine), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoplayAds,
                         ::testing::Values(AdRun{"fill", 0, "; ads: 1 interstitial"}, AdRun{"fill", 37, "1 rewarded video"},
                                           AdRun{"nofill", 37, "; ads: none"}),
                         [](const auto& p) { return std::string(p.param.mode) + "_from_" + std::to_string(p.param.first); });

}  // namespace
}  // namespace levelstest
