/*
 * Joins a headless runtime, the sandbox network and the real ad manager for the ad tests. SetUp
 * resets the shared ad state and opens a fresh scene; start() then installs the network, builds
 * the manager from JSON and runs one frame. After that deliver() alternates between releasing the
 * network's answers and running a frame, so a test decides when results arrive.
 */
#include "admob_fixture.h"

#include "app/lib/startup.h"
#include "engine/console.h"
#include "engine/device.h"
#include "engine/scene_loader.h"
#include "tests/support/ad_state.h"

namespace adstest {

using testutil::resetSharedAdState;

void AdmobTest::SetUp() {
  app::registerAllTypes();
  resetSharedAdState();
  scene = &h.runtime().newScene("ads test");
  setOnline(true);
  h.device().overrideMemoryMB(2048);
}

// The ad state is static and outlives the harness, so it is also cleared here for whatever test
// runs next.
void AdmobTest::TearDown() { resetSharedAdState(); }

sb::SandboxConfig AdmobTest::config() {
  sb::SandboxConfig c;
  c.adapters = {{"test.OtherAdapter", false, "Timed out", 0}, {"test.MobileAdsAdapter", true, "Ready", 5}};
  for (int f = 0; f < sb::kFormatCount; ++f)
    c.units[static_cast<size_t>(f)] = {std::string("test/") + sb::formatKey(static_cast<sb::Format>(f))};
  // Equal bounds give each load the same latency.
  c.latencyMin = c.latencyMax = 0.5;
  c.rewardedVideoSeconds = 10;
  c.closeAfterSeconds = 3;
  return c;
}

AdmobAdsManager& AdmobTest::addManager(const std::string& fields) {
  const std::string ids = R"({"ADMOB_APP_ID": "test/app", "ADMOB_BANNER_AD_ID": "test/banner",
      "ADMOB_MEDIUMBANNER_AD_ID": "test/mediumRectangle", "ADMOB_INTERTITIAL_AD_ID": "test/interstitial",
      "ADMOB_REWARDED_AD_ID": "test/rewarded", "ADMOB_AppOpen_AD_ID": "test/appOpen"})";
  // The network is given no "prod/" units, so loads would fail if the manager chose these ids over
  // the test ones.
  const std::string prod = R"({"ADMOB_BANNER_AD_ID": "prod/banner", "ADMOB_MEDIUMBANNER_AD_ID": "prod/rect",
      "ADMOB_INTERTITIAL_AD_ID": "prod/inter", "ADMOB_REWARDED_AD_ID": "prod/rewarded", "ADMOB_AppOpen_AD_ID": "prod/open"})";
  // `fields` goes last and may repeat a key: a second "TestAdmob_ID" there replaces the first.
  const std::string json = R"({"name": "AdManager", "components": [{"type": "AdmobAdsManager", "enableTestAds": true,
      "enableRewardedAds": true, "bannerPos": 1, "mediumBannerPos": 4, "TestAdmob_ID": )" + ids +
                           R"(, "AndroidAdmob_ID": )" + prod + (fields.empty() ? "" : ", " + fields) + "}]}";
  engine::SceneLoader loader(h.runtime());
  engine::Object& o = loader.instantiateJson(engine::parseJsonText(json, "ad manager"), "ad manager", *scene);
  return *o.get<AdmobAdsManager>();
}

AdmobAdsManager& AdmobTest::start(sb::SandboxConfig c, sb::Delivery d, const std::string& fields) {
  sb::SandboxOptions o;
  o.delivery = d;
  net = sb::SandboxAdNetwork::install(h.runtime(), std::move(c), o);
  m = &addManager(fields);
  h.stepFrames(1);
  return *m;
}

void AdmobTest::deliver() {
  // A frame can issue new requests, such as the reload after a close, so pending work is checked
  // again after each one.
  do {
    net->deliverAll();
    h.stepFrames(1);
  } while (net->pendingDeliveries() > 0);
}

AdmobAdsManager& AdmobTest::ready(sb::SandboxConfig c) {
  start(std::move(c));
  deliver();
  return *m;
}

void AdmobTest::setOnline(bool online) {
  h.device().overrideReachability(online ? engine::Reachability::Carrier : engine::Reachability::None);
}

Lines AdmobTest::lines() {
  Lines out = h.console().texts();
  h.console().clear();
  return out;
}

}  // namespace adstest
