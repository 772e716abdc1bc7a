// The designer's report over a small set of rows: players counted by install, not by run; median
// attempts, where players stop, retention from each install's first day, sessions and revenue per
// player; and a page that loads nothing.
#include <gtest/gtest.h>

#include "app/levels/report.h"

namespace levels {
namespace {

constexpr int64_t kDay = 86400000;
constexpr int64_t kDay0 = 20000 * kDay;  // some day in 2024, at midnight UTC

EventRow ev(const std::string& install, const std::string& run, int64_t seq, const std::string& name, int64_t day) {
  return {install, run, seq, name, kDay0 + day * kDay + seq * 1000};
}

StudioData rows() {
  StudioData d;
  // A: level 1 at once, level 2 after a fail, the next day level 3 in a second session.
  for (const EventRow& e : {ev("A", "a1", 1, "_Startlevel_0", 0), ev("A", "a1", 2, "_Completelevel_0", 0), ev("A", "a1", 3, "_Startlevel_1", 0),
                            ev("A", "a1", 4, "_Faillevel_1", 0), ev("A", "a1", 5, "_Startlevel_1", 0), ev("A", "a1", 6, "_Completelevel_1", 0),
                            ev("A", "a2", 1, "_Startlevel_2", 1), ev("A", "a2", 2, "_Completelevel_2", 1)})
    d.events.push_back(e);
  // B: fails level 1 twice (two starts in one run) and never comes back.
  for (const EventRow& e : {ev("B", "b1", 1, "_Startlevel_0", 0), ev("B", "b1", 2, "_Faillevel_0", 0), ev("B", "b1", 3, "_Startlevel_0", 0),
                            ev("B", "b1", 4, "_Faillevel_0", 0)})
    d.events.push_back(e);
  // C: level 1, then a week later starts level 2, takes a hint, sees an ad and stops.
  for (const EventRow& e : {ev("C", "c1", 1, "_Startlevel_0", 0), ev("C", "c1", 2, "_Completelevel_0", 0), ev("C", "c2", 1, "_Startlevel_1", 7)})
    d.events.push_back(e);
  d.revenue.push_back({"C", "c2", 2, "interstitial", 9000, "USD", 1, kDay0 + 7 * kDay});
  d.revenue.push_back({"A", "a1", 7, "banner", 400, "USD", -1, kDay0});
  d.hints.push_back({"C", 1});
  return d;
}

TEST(Report, CountsPlayersByInstallWithAttemptsStopsRetentionAndRevenue) {
  const StudioReport r = buildReport(rows());
  ASSERT_EQ(r.levels.size(), 3u);
  EXPECT_EQ(r.installs, 3);
  struct Want {
    int64_t reached, completed, failed, stopped;
    double attempts;
    int64_t hints, impressions, micros;
  };
  const Want want[] = {{3, 2, 1, 1, 1.0, 0, 0, 0}, {2, 1, 1, 1, 2.0, 1, 1, 9000}, {1, 1, 0, 0, 1.0, 0, 0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("level index " + std::to_string(i));
    const LevelReport& l = r.levels[i];
    EXPECT_EQ(l.reached, want[i].reached);
    EXPECT_EQ(l.completed, want[i].completed);
    EXPECT_EQ(l.failed, want[i].failed);
    EXPECT_EQ(l.stopped, want[i].stopped);
    EXPECT_DOUBLE_EQ(l.medianAttempts, want[i].attempts);
    EXPECT_EQ(l.hints, want[i].hints);
    EXPECT_EQ(l.impressions, want[i].impressions);
    EXPECT_EQ(l.revenueMicros, want[i].micros);
  }
  EXPECT_TRUE(r.levels[0].stopMarked && r.levels[1].stopMarked);
  EXPECT_FALSE(r.levels[2].stopMarked) << "nobody stopped there";
  // Every install's days count from its own first day; all three have a day 1 and a day 7 in the data.
  ASSERT_EQ(r.retention.size(), 8u);
  EXPECT_DOUBLE_EQ(r.retention[0], 1.0);
  EXPECT_DOUBLE_EQ(r.retention[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(r.retention[7], 1.0 / 3);
  EXPECT_DOUBLE_EQ(r.sessionsPerPlayer, 5.0 / 3);
  EXPECT_EQ(r.impressions, 2);
  EXPECT_EQ(r.revenueMicros, 9400);
  EXPECT_EQ(r.currency, "USD");

  const std::string html = reportHtml(r, "a <test> store");
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("a &lt;test&gt; store"), std::string::npos);
  EXPECT_NE(html.find("33.3 %"), std::string::npos) << "day-1 retention beside its chart";
  for (const char* loads : {"<script", "src=", "href=", "@import", "url("}) EXPECT_EQ(html.find(loads), std::string::npos) << loads;
}

TEST(Report, NoRowsGiveAnEmptyReportNotADivisionByZero) {
  const StudioReport r = buildReport({});
  EXPECT_EQ(r.installs, 0);
  EXPECT_TRUE(r.levels.empty());
  EXPECT_TRUE(r.retention.empty());
  EXPECT_NE(reportHtml(r, "nothing").find("not yet"), std::string::npos);
}

}  // namespace
}  // namespace levels
