// vexlot --headless --autoplay: levels played through the real flow (the start scene's consent
// screen, consent form and splash, the menu's Play or level button, the level scene, the complete
// screen, Next back to the menu), one line per level and a summary; the last level is reached
// through the rewarded unlock. Without a menu scene each level starts in the level scene.
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "app/levels/autoplay.h"
#include "app/lib/consent_setup.h"
#include "app/lib/startup.h"
#include "engine/prefs.h"
#include "level_workbench.h"
#include "state/constantss.h"

namespace levelstest {
namespace {

struct Stretch {
  int first, count;
  int unlockedAfter;
  bool menu;
  int unlockedBefore = 0;  ///< a saved game from an earlier run
  friend void PrintTo(const Stretch& s, std::ostream* os) {
    *os << s.count << " levels from index " << s.first << (s.menu ? " through the menu" : " without a menu") << ", unlocked "
        << s.unlockedBefore << " before";
  }
};

class Autoplay : public LevelWorkbench, public ::testing::WithParamInterface<Stretch> {};

TEST_P(Autoplay, PlaysLevelsThroughTheRealFlowAndMovesTheSavedGameOn) {
  const Stretch& s = GetParam();
  engine::RuntimeOptions options = app::gameRuntimeOptions();
  if (!s.menu) options.buildList[1] = "scenes/no_menu_yet.json";
  engine::Harness h(options);
  app::ConsentSettings consent;
  consent.geography = "eea";
  app::installConsentSandbox(h.runtime(), h.dataDir(), consent);
  h.prefs().setInt(Constantss::kLevel1Unlocked, s.unlockedBefore);
  std::ostringstream out;
  EXPECT_EQ(levels::runAutoplay(h, out, {s.first, s.count, {}, {}}), 0) << out.str();
  EXPECT_EQ(countLines(out.str(), s.menu ? "through the menu" : "started in the level scene"), 1u) << out.str();
  EXPECT_EQ(countLines(out.str(), " won with "), static_cast<size_t>(s.count)) << out.str();
  if (s.menu) {
    EXPECT_EQ(countLines(out.str(), "start scene: pressed OK on the consent screen, answered the consent form"), 1u) << out.str();
  }
  EXPECT_EQ(countLines(out.str(), "autoplay: " + std::to_string(s.count) + " of " + std::to_string(s.count) + " levels completed"), 1u)
      << out.str();
  EXPECT_EQ(h.prefs().getInt(Constantss::kLevel1Unlocked), s.unlockedAfter);
  EXPECT_EQ(h.prefs().getInt(Constantss::kTotalCash), 150 * s.count) << "each completion paid";
}

INSTANTIATE_TEST_SUITE_P(Stretches, Autoplay, ::testing::Values(Stretch{0, 3, 3, true}, Stretch{37, 3, 39, true}, Stretch{0, 2, 2, false},
                                                                  // level selection opens scrolled to level 13, far from level 1
                                                                  Stretch{0, 2, 12, true, 12}),
                         [](const auto& p) {
                           return "from_" + std::to_string(p.param.first) + (p.param.menu ? "" : "_without_menu") +
                                  (p.param.unlockedBefore ? "_with_" + std::to_string(p.param.unlockedBefore) + "_unlocked" : "");
                         });

// A returning player's sessions on one data folder: each resumes at the saved level and plays at
// most its count; with a patience of one, the first fail ends the day without a failed run.
TEST(AutoplaySessions, ResumeAtTheSavedLevelAndGiveUpAfterThePatiencesFails) {
  char tmpl[] = "/tmp/vexlot-sessions-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  auto session = [&](levels::AutoplayOptions o, std::string& out) {
    engine::HarnessOptions ho;
    ho.dataDir = dir;
    engine::Harness h(app::gameRuntimeOptions(), ho);
    app::installConsentSandbox(h.runtime(), h.dataDir(), {});
    o.resume = true;
    std::ostringstream text;
    const int status = levels::runAutoplay(h, text, o);
    out = text.str();
    return std::make_pair(status, h.prefs().getInt(Constantss::kLevel1));
  };
  std::string out;
  levels::AutoplayOptions first;
  first.count = 2;
  EXPECT_EQ(session(first, out), std::make_pair(0, 2)) << out;
  EXPECT_EQ(countLines(out, "autoplay: session: 2 completed, 0 failed"), 1u) << out;
  levels::AutoplayOptions next;
  next.count = 1;
  EXPECT_EQ(session(next, out), std::make_pair(0, 3)) << out;
  EXPECT_EQ(countLines(out, "[ 3/40] "), 1u) << "the day after, level 3: " << out;

  // Every tap that can go to a blocked car does; the first fail is the last of the day.
  levels::AutoplayOptions impatient;
  impatient.count = 5;
  impatient.mistakes = 1.0;
  impatient.patience = 1;
  EXPECT_EQ(session(impatient, out), std::make_pair(0, 3)) << out;
  EXPECT_EQ(countLines(out, "(mistakes)"), 1u) << out;
  EXPECT_EQ(countLines(out, "autoplay: session: 0 completed, 1 failed, gave up for the day"), 1u) << out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace levelstest
