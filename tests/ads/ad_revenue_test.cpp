// The ad manager's paid events become the studio's revenue rows: every format with its value and
// currency, and the level index when the ad was paid for in the level scene.
#include <gtest/gtest.h>

#include "admob_fixture.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "sdk/analytics/studio.h"
#include "state/constantss.h"
#include "state/scene_index.h"

namespace adstest {
namespace {

// The studio's channel, keeping the revenue rows it is given.
struct RevenueRecorder : sdk::analytics::StudioChannel {
  struct Row {
    std::string format;
    int64_t valueMicros = 0;
    std::string currency;
    int64_t level = 0;
  };
  std::vector<Row> rows;
  void record(sdk::analytics::StudioRow row) override {
    if (row.table != "ad_revenue") return;
    Row r;
    for (const auto& [name, value] : row.fields) {
      if (name == "format") r.format = std::get<std::string>(value);
      if (name == "value_micros") r.valueMicros = std::get<int64_t>(value);
      if (name == "currency") r.currency = std::get<std::string>(value);
      if (name == "level") r.level = std::get<int64_t>(value);
    }
    rows.push_back(r);
  }
};

class AdRevenueTest : public AdmobTest {
 protected:
  std::shared_ptr<RevenueRecorder> recorder = std::make_shared<RevenueRecorder>();
  std::shared_ptr<sdk::analytics::StudioChannel> previous;
  void SetUp() override {
    AdmobTest::SetUp();
    previous = sdk::analytics::installStudio(recorder);
  }
  void TearDown() override {
    AdmobTest::TearDown();
    sdk::analytics::installStudio(previous);
  }
};

TEST_F(AdRevenueTest, EachPaidEventIsARevenueRowWithTheLevelWhenInTheLevelScene) {
  ready();
  m->ShowInterstitial();
  deliver();
  if (net->showingFullScreen()) net->closeShowing();
  deliver();
  // A banner's first show loads it, and it is paid for once it displays.
  m->ShowSmallBanner(AdPosition::Top);
  deliver();
  m->ShowMediumBanner(AdPosition::Top);
  deliver();
  ASSERT_EQ(recorder->rows.size(), 3u) << (recorder->rows.empty() ? "" : recorder->rows[0].format + " " + recorder->rows.back().format);
  for (const auto& r : recorder->rows) {
    EXPECT_EQ(r.currency, "USD");
    EXPECT_EQ(r.level, -1) << r.format << ": outside the level scene";
  }
  EXPECT_EQ(recorder->rows[0].format, "interstitial");
  EXPECT_EQ(recorder->rows[0].valueMicros, 9000);
  EXPECT_EQ(recorder->rows[1].format, "banner");
  EXPECT_EQ(recorder->rows[1].valueMicros, 400);
  EXPECT_EQ(recorder->rows[2].format, "rectangle");
  EXPECT_EQ(recorder->rows[2].valueMicros, 900);

  // In the level scene, at the stored level index 6.
  recorder->rows.clear();
  h.prefs().setInt(Constantss::kLevel1, 6);
  h.runtime().newScene("level", kLevelScene);
  m->LoadInterstitial();
  deliver();
  m->ShowInterstitial();
  deliver();
  if (net->showingFullScreen()) net->closeShowing();
  deliver();
  ASSERT_EQ(recorder->rows.size(), 1u);
  EXPECT_EQ(recorder->rows[0].format, "interstitial");
  EXPECT_EQ(recorder->rows[0].level, 6);
}

}  // namespace
}  // namespace adstest
