/*
 * Drives a headless runtime by hand: the constructor ties it to a locked data folder, a
 * preferences store and a simulated device, and frames then pass only when a caller steps them.
 * Input is queued as pointer events that the next step consumes, so a click is a path lookup, a
 * screen point from the process-wide locator, and a tap. The stepping calls all end in stepFrames,
 * which stops once a quit is requested.
 */
#include "engine/harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/data_dir_lock.h"
#include "engine/device.h"
#include "engine/main_thread_queue.h"
#include "engine/prefs.h"
#include "engine/quit_signal.h"
#include "engine/ui/button.h"
#include "engine/network_switch.h"

namespace engine {

namespace {
Harness::Locator& locator() {
  static Harness::Locator l;
  return l;
}
}  // namespace

void Harness::setLocator(Locator l) { locator() = std::move(l); }

Harness::Harness(RuntimeOptions options, HarnessOptions harness) : runtime_(std::make_unique<Runtime>(std::move(options))) {
  runtime_->console().setStdout(harness.echoConsole);
  dataDir_ = harness.dataDir;
  if (dataDir_.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vexlot-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so tmpl holds the real folder
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw StoreError("cannot make a temporary data folder in " + tmpl.substr(0, tmpl.rfind('/')));
    dataDir_ = tmpl;
    ownsDataDir_ = true;
  }
  // A constructor that throws never reaches its destructor, so each failing step below undoes the
  // earlier ones itself, releasing the lock before the folder goes.
  try {
    lock_ = DataDirLock::acquire(dataDir_);
  } catch (...) {
    removeOwnDataDir();
    throw;
  }
  try {
    runtime_->setPrefs(std::shared_ptr<Prefs>(Prefs::open(dataDir_ + "/prefs.db", &runtime_->console(), harness.knownPrefKeys)));
  } catch (...) {
    lock_.reset();
    removeOwnDataDir();
    throw;
  }
  auto device = std::make_shared<Device>(&runtime_->console());
  device->setSimulateOpen(true);
  runtime_->setDevice(device);
  // Tests and tools never reach beyond this machine.
  NetworkSwitch::setLoopbackOnly(true);
}

Harness::~Harness() {
  runtime_.reset();
  lock_.reset();
  removeOwnDataDir();
}

void Harness::removeOwnDataDir() {
  if (!ownsDataDir_) return;
  // With an error_code, a folder that cannot be removed does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void Harness::stepFrames(int n) {
  for (int i = 0; i < n && !quitRequested(); ++i) runtime_->step(Runtime::kFixedDelta);
}

void Harness::advance(double seconds) {
  // The slack absorbs division error: half a second at 1/60 s stays 30 frames even if the quotient
  // lands a hair above 30.
  int frames = static_cast<int>(std::ceil(seconds / Runtime::kFixedDelta - Runtime::kFrameSlack));
  stepFrames(frames);
}

bool Harness::runUntil(const std::function<bool()>& pred, double maxSeconds) {
  int frames = static_cast<int>(std::ceil(maxSeconds / Runtime::kFixedDelta));
  for (int i = 0; i < frames && !quitRequested(); ++i) {
    if (pred()) return true;
    stepFrames(1);
  }
  // Checked once more, so a condition met by the very last frame still counts.
  return pred();
}

void Harness::press(Vec2 screen) { runtime_->input().queue({PointerEvent::Kind::Down, screen}); }
void Harness::release(Vec2 screen) { runtime_->input().queue({PointerEvent::Kind::Up, screen}); }

void Harness::tap(Vec2 screen) {
  press(screen);
  release(screen);
  stepFrames(1);
}

bool Harness::screenCentre(const std::string& path, Vec2& out) {
  Object* o = runtime_->find(path);
  if (!o || !locator()) return false;
  return locator()(*runtime_, *o, out);
}

bool Harness::click(const std::string& buttonPath) {
  Object* o = runtime_->find(buttonPath);
  if (!o || !o->activeInHierarchy() || !o->get<Button>()) return false;
  Vec2 centre;
  if (!screenCentre(buttonPath, centre)) return false;
  tap(centre);
  return true;
}

void Harness::post(std::function<void()> fn) { runtime_->mainThread().post(std::move(fn)); }
void Harness::post(Ref<Behaviour> target, std::function<void()> fn) { runtime_->post(target, std::move(fn)); }

}  // namespace engine
