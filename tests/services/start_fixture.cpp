#include "tests/services/start_fixture.h"

#include <unistd.h>

#include "app/lib/ad_network.h"
#include "app/lib/consent_setup.h"
#include "app/lib/startup.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "sdk/consent/consent_service.h"
#include "state/constantss.h"
#include "tests/support/ad_state.h"

namespace fs = std::filesystem;

namespace starttest {

StartTest::StartTest() {
  app::registerAllTypes();
  std::string tmpl = (fs::temp_directory_path() / "vexlot-start-XXXXXX").string();
  // mkdtemp writes the unique suffix over the X's in place, so tmpl holds the real path
  // afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary data folder");
  data = tmpl;
}

StartTest::~StartTest() {
  network.reset();
  h.reset();
  consent.reset();
  std::error_code ec;
  fs::remove_all(data, ec);
}

void StartTest::launch() {
  consent.reset();
  network.reset();
  h.reset();  // the previous run ends first, as a process would
  engine::HarnessOptions ho;
  ho.dataDir = data.string();
  testutil::resetSharedAdState();  // a fresh process
  h = std::make_unique<engine::Harness>(app::gameRuntimeOptions(), ho);
  h->device().overrideReachability(reachability);
  h->device().overrideMemoryMB(2048);  // above the ad manager's memory gate
  network = app::installAdNetwork(h->runtime(), {"", adsMode, false});
  auto o = consentOptions;
  o.storePath = (data / "consent.db").string();
  o.online = [rt = &h->runtime()] { return rt->device().online(); };
  consent = std::make_shared<sdk::consent::sandbox::SandboxConsent>(o);
  sdk::consent::install(h->runtime(), consent);
  h->loadScene(kStartScene);
  if (withoutAdManager) {
    engine::Object* manager = rt().find("AdManager");
    if (!manager) throw std::runtime_error("the start scene has no AdManager");
    manager->setActive(false);  // not found by type in the first frame, gone at its end
    rt().destroy(*manager);
  }
  h->stepFrames(1);
}

void StartTest::launchWithConsentAd(int value, int removeAds) {
  consent.reset();
  network.reset();
  h.reset();  // one process per data folder: the previous run ends before the store is touched
  {
    engine::HarnessOptions ho;
    ho.dataDir = data.string();
    engine::Harness before(app::gameRuntimeOptions(), ho);
    before.prefs().setInt(Constantss::kConsentAd, value);
    before.prefs().setInt(Constantss::kRemoveAds, removeAds);
  }
  launch();
}

void StartTest::settleSdk() {
  // Each answer of the SDK hops to the main thread, where the flow may ask the SDK again: settled
  // once the worker is idle and nothing more was posted, between two frames.
  do {
    consent->waitIdle();
  } while (h->runPosted() > 0);
  h->stepFrames(1);
}

AdsConsentFirstController& StartTest::controller() {
  auto* c = rt().findObjectOfType<AdsConsentFirstController>();
  if (!c) throw std::runtime_error("no AdsConsentFirstController in the loaded scenes");
  return *c;
}

int StartTest::scene() const { return h->runtime().currentScene() ? h->runtime().currentScene()->buildIndex() : -1; }

// A missing object also records a test failure, so expecting false cannot pass on a mistyped path.
bool StartTest::active(const std::string& path) {
  engine::Object* o = rt().find(path);
  if (!o) ADD_FAILURE() << "no object " << path;
  return o && o->activeInHierarchy();
}

void StartTest::click(const std::string& path) { ASSERT_TRUE(h->click(path)) << "cannot click " << path; }

std::vector<std::string> StartTest::errors() {
  std::vector<std::string> out;
  for (const auto& l : h->console().lines())
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  return out;
}

bool StartTest::logged(const std::string& text) {
  for (const auto& l : h->console().lines())
    if (l.text == text) return true;
  return false;
}

// Reaching maxSeconds records no failure here; the caller sees it as a result near that limit.
double StartTest::secondsUntilMenu(double maxSeconds) {
  const double from = rt().time().time;
  h->runUntil([&] { return scene() == 1; }, maxSeconds);
  return rt().time().time - from;
}

}  // namespace starttest
