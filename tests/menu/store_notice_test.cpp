// While saved progress cannot be written, or what is written is known not to last (a browser
// whose storage failed), the menu says so in a band drawn over it (and nowhere else); a store
// that can be written shows nothing.
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>

#include "app/lib/startup.h"
#include "app/lib/store_notice.h"
#include "engine/harness.h"
#include "engine/lasting_storage.h"
#include "engine/overlay.h"
#include "engine/prefs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace menutest {
namespace {

struct TextRecorder : engine::OverlayPainter {
  std::string texts;
  engine::Vec2 screenSize() const override { return {540, 960}; }
  void rect(const engine::Rect&, engine::Color, float) override {}
  void text(const engine::Rect&, const std::string& markup, float, engine::Color, engine::TextAlignment, bool) override { texts += markup; }
  void sprite(const engine::Rect&, const std::string&, engine::Color) override {}
};

// What the overlays draw over the menu and over the level scene, with the store read-only or not,
// and with `lost` noted as the reason the files do not last once the game is running.
std::string drawnOverMenuAndLevel(const std::string& dir, bool readOnly, const std::string& lost = "") {
  return testutil::inChild([&]() -> std::string {
    testutil::dropRootFor(dir);
    if (readOnly && chmod((dir + "/prefs.db").c_str(), 0444) != 0) return "chmod failed";
    app::registerAllTypes();
    engine::HarnessOptions options;
    options.dataDir = dir;
    engine::Harness h(app::gameRuntimeOptions(), options);
    app::addUnsavedProgressNotice(h.runtime(), kMenuScene);
    if (!lost.empty()) engine::noteLastingStorageProblem(lost);
    std::string seen;
    for (int scene : {kMenuScene, kMenuScene + 1}) {
      h.loadScene(scene);
      h.stepFrames(1);
      TextRecorder r;
      h.runtime().system<engine::OverlayLayer>().paint(r);
      seen += "[" + r.texts + "]";
    }
    return seen;
  });
}

TEST(StoreNotice, MenuSaysProgressIsNotSavedWhileTheStoreIsReadOnly) {
  if (auto closed = testutil::closedToUnprivileged(); !closed.empty())
    GTEST_SKIP() << closed << " is closed to other users: the scenes cannot be read here without root";
  testutil::TempDir data;
  { engine::Harness first({}, {data.path}); }  // makes prefs.db
  EXPECT_EQ(drawnOverMenuAndLevel(data.path, false), "[][]");
  const std::string seen = drawnOverMenuAndLevel(data.path, true);
  EXPECT_EQ(seen.rfind("[Progress is not being saved: the file is read-only (" + data.path + "/prefs.db)][]", 0), 0u) << seen;
}

// The browser's storage refused a copy of the folder after the stores opened: the same notice,
// with that reason; a store in memory, meant to last for the run only, is not concerned.
TEST(StoreNotice, MenuSaysProgressIsNotSavedOnceTheFilesAreKnownNotToLast) {
  if (auto closed = testutil::closedToUnprivileged(); !closed.empty())
    GTEST_SKIP() << closed << " is closed to other users: the scenes cannot be read here without root";
  testutil::TempDir data;
  { engine::Harness first({}, {data.path}); }
  const std::string seen = drawnOverMenuAndLevel(data.path, false, "the browser refused to store it (QuotaExceededError)");
  EXPECT_EQ(seen, "[Progress is not being saved: the browser refused to store it (QuotaExceededError) (" + data.path + "/prefs.db)][]");
  EXPECT_EQ(testutil::inChild([]() -> std::string {
              engine::noteLastingStorageProblem("gone");
              return engine::Prefs::inMemory()->writable() ? "" : "a store in memory reported unwritable";
            }),
            "");
}

// A progress file that is not a database is put aside at start; the menu tells the player the
// game started afresh and where the damaged copy is, and the level scene shows nothing.
TEST(StoreNotice, MenuSaysADamagedProgressFileWasPutAside) {
  if (auto closed = testutil::closedToUnprivileged(); !closed.empty())
    GTEST_SKIP() << closed << " is closed to other users: the scenes cannot be read here without root";
  testutil::TempDir data;
  {
    std::FILE* f = std::fopen((data.path + "/prefs.db").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("this is not a database, it was damaged on the way; this is not a database", f);
    std::fclose(f);
  }
  const std::string seen = drawnOverMenuAndLevel(data.path, false);
  const std::string start = "[Your saved progress was damaged and could not be read, so the game started afresh (the damaged copy is kept as " +
                            data.path + "/prefs.db.corrupt-";
  EXPECT_EQ(seen.rfind(start, 0), 0u) << seen;
  EXPECT_EQ(seen.substr(seen.size() - 4), ")][]") << seen;
}

}  // namespace
}  // namespace menutest
