// While saved progress cannot be written, or what is written is known not to last (a browser
// whose storage failed), the menu and the level scene say so in a band drawn over them; a store
// that can be written shows nothing.
#include <gtest/gtest.h>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

#include "app/lib/startup.h"
#include "app/lib/store_notice.h"
#include "engine/harness.h"
#include "engine/lasting_storage.h"
#include "engine/overlay.h"
#include "engine/prefs.h"
#include "gameplay/vexlot_manager.h"
#include "state/constantss.h"
#include "state/saved_keys.h"
#include "state/scene_index.h"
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
    app::addUnsavedProgressNotice(h.runtime(), kMenuScene, kLevelScene);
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
  const std::string notice = "Progress is not being saved: the file is read-only (" + data.path + "/prefs.db)";
  EXPECT_EQ(seen, "[" + notice + "][" + notice + "]");
}

// The browser's storage refused a copy of the folder after the stores opened: the same notice,
// with that reason; a store in memory, meant to last for the run only, is not concerned.
TEST(StoreNotice, MenuSaysProgressIsNotSavedOnceTheFilesAreKnownNotToLast) {
  if (auto closed = testutil::closedToUnprivileged(); !closed.empty())
    GTEST_SKIP() << closed << " is closed to other users: the scenes cannot be read here without root";
  testutil::TempDir data;
  { engine::Harness first({}, {data.path}); }
  const std::string seen = drawnOverMenuAndLevel(data.path, false, "the browser refused to store it (QuotaExceededError)");
  const std::string notice = "Progress is not being saved: the browser refused to store it (QuotaExceededError) (" + data.path + "/prefs.db)";
  EXPECT_EQ(seen, "[" + notice + "][" + notice + "]");
  EXPECT_EQ(testutil::inChild([]() -> std::string {
              engine::noteLastingStorageProblem("gone");
              return engine::Prefs::inMemory()->writable() ? "" : "a store in memory reported unwritable";
            }),
            "");
}

std::string drawnNow(engine::Harness& h) {
  TextRecorder r;
  h.runtime().system<engine::OverlayLayer>().paint(r);
  return r.texts;
}

// The disk fills up in the middle of level 40. The player goes back to the menu and chooses level
// 1: level 1 opens, the notice says why progress is not saved, one warning line says it in the
// log; once the disk has room again everything chosen meanwhile reaches the store.
TEST(StoreNotice, WritesThatStartFailingMidLevelStillPlayWhatThePlayerChose) {
  testutil::TempDir data;
  const std::string seen = testutil::inChild([&]() -> std::string {
    app::registerAllTypes();
    engine::Harness h(app::gameRuntimeOptions(), {data.path});
    app::addUnsavedProgressNotice(h.runtime(), kMenuScene, kLevelScene);
    h.prefs().setInt(Constantss::kLevel1Unlocked, 5);
    h.prefs().setInt(Constantss::kLevel1, 39);
    h.loadScene(kLevelScene);
    h.advance(3);
    if (!drawnNow(h).empty()) return "a notice before anything failed";
    h.console().clear();
    testutil::limitFileSizeTo({data.path + "/prefs.db", data.path + "/prefs.db-wal"});
    h.prefs().setInt(Constantss::kMainMenu, 1);  // as Next from the complete screen leaves it
    h.loadScene(kMenuScene);
    h.advance(1);
    if (!h.click("Canvas/LevelSelection/Viewport/Content/Level 0")) return "no button for level 1";
    h.advance(6);
    if (!h.runtime().currentScene() || h.runtime().currentScene()->buildIndex() != kLevelScene) {
      std::string all;
      for (auto& l : h.console().texts()) all += l + "\n";
      return "no level scene; scene " + std::to_string(h.runtime().currentScene() ? h.runtime().currentScene()->buildIndex() : -1) + "\n" + all;
    }
    if (!VexlotManager::instance || !VexlotManager::instance->Levels.at(0)->activeSelf()) return "level 1 did not open";
    if (VexlotManager::instance->Levels.at(39)->activeSelf()) return "level 40 opened";
    const std::string notice = drawnNow(h);
    if (notice.rfind("Progress is not being saved: an I/O error", 0) != 0) return "notice over the level: " + notice;
    size_t warnings = 0;
    for (auto& line : h.console().lines())
      warnings += line.level == engine::LogLevel::Warning && line.text.find("progress is not being saved") != std::string::npos;
    if (warnings != 1) return std::to_string(warnings) + " warning lines";
    testutil::liftFileSizeLimit();
    h.loadScene(kLevelScene);  // the level screen's start writes again
    h.stepFrames(2);
    if (!drawnNow(h).empty()) return "the notice stays once writes work";
    auto onDisk = engine::Prefs::open(data.path + "/prefs.db");
    if (onDisk->getInt(Constantss::kLevel1, -1) != 0) return "the level chosen meanwhile is not on disk";
    return "";
  });
  EXPECT_EQ(seen, "");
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

// A store moved aside for a harmless extra view keeps the player's coins, and the menu says the
// store was repaired.
TEST(StoreNotice, MenuSaysARepairedStoreWasRepaired) {
  if (auto closed = testutil::closedToUnprivileged(); !closed.empty())
    GTEST_SKIP() << closed << " is closed to other users: the scenes cannot be read here without root";
  testutil::TempDir data;
  {
    auto prefs = engine::Prefs::open(data.path + "/prefs.db");
    prefs->setInt(Constantss::kTotalCash, 6000);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data.path + "/prefs.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE VIEW rich AS SELECT * FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const std::string seen = testutil::inChild([&]() -> std::string {
    testutil::dropRootFor(data.path);
    app::registerAllTypes();
    engine::HarnessOptions options;
    options.dataDir = data.path;
    options.knownPrefKeys = savedStateKeys();
    engine::Harness h(app::gameRuntimeOptions(), options);
    app::addUnsavedProgressNotice(h.runtime(), kMenuScene, kLevelScene);
    if (h.prefs().getInt(Constantss::kTotalCash) != 6000) return "the coins were lost";
    h.loadScene(kMenuScene);
    h.stepFrames(1);
    return drawnNow(h);
  });
  EXPECT_EQ(seen.rfind("Your saved progress was damaged and has been repaired: 1 saved value was carried over", 0), 0u) << seen;
}

}  // namespace
}  // namespace menutest
