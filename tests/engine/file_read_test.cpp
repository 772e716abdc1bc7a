// Input files are read only when they are regular files under the size cap, with one clear line
// naming the file otherwise; a FIFO or a device never blocks the game or fills its memory.
#include "engine/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/harness.h"
#include "engine/replay.h"
#include "engine/scene_loader.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(BoundedFile, ReadsRegularFilesUnderTheCapAndNamesWhatElseItMeets) {
  testutil::TempDir tmp;
  const std::string dir = tmp.path;
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read.
  std::ofstream(dir + "/small") << "1234";
  std::ofstream(dir + "/large") << std::string(101, 'x');
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test here
  // instead of failing it.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  fs::create_directory(dir + "/folder");
  // A link to an endless device: its reported size says nothing about how much a read would
  // return, so the file type has to be checked and not just the size.
  fs::create_symlink("/dev/zero", dir + "/zero");

  EXPECT_EQ(readBoundedFile(dir + "/small", 100), "1234");
  // The cap is inclusive: 101 bytes pass with a cap of 101, while the same file is refused below
  // with a cap of 100.
  EXPECT_EQ(readBoundedFile(dir + "/large", 101).size(), 101u);
  const std::pair<const char*, const char*> refused[] = {
      {"large", "is larger than 100 bytes"}, {"fifo", "is not a regular file"}, {"zero", "is not a regular file"},
      {"folder", "is a folder, not a file"}, {"missing", "cannot open"},
  };
  for (auto [name, why] : refused) {
    SCOPED_TRACE(name);
    try {
      readBoundedFile(dir + "/" + name, 100);
      FAIL() << "read";
    } catch (const FileReadError& e) {
      EXPECT_NE(std::string(e.what()).find(dir + "/" + name), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
  }
}

// Every JSON the game reads goes through the same reader and depth limit: scenes, prefabs, replays.
class JsonInputs : public ::testing::Test {
 protected:
  // The harness takes the temporary folder as its asset folder, so scene names in these tests are
  // relative to it.
  void SetUp() override {
    RuntimeOptions o;
    o.assetDir = tmp_.path;
    h_ = std::make_unique<Harness>(o);
    fs::create_directory(tmp_.path + "/prefabs");
  }
  // Turns the outcome into text: the error message, or "loaded". Only SceneError is caught, so an
  // exception of another type escapes and fails the test.
  std::string sceneError(const std::string& rel) {
    try {
      h_->runtime().loadSceneFileNow(rel);
    } catch (const SceneError& e) {
      return e.what();
    }
    return "loaded";
  }
  // Unlike scenes, replays are not looked up in the asset folder, so the full path is built here.
  std::string replayError(const std::string& rel) {
    try {
      Replay::load(tmp_.path + "/" + rel);
    } catch (const ReplayError& e) {
      return e.what();
    }
    return "loaded";
  }
  void write(const std::string& rel, const std::string& text) { std::ofstream(tmp_.path + "/" + rel) << text; }
  testutil::TempDir tmp_;
  // Declared after tmp_ and so destroyed before it: the harness is gone before the folder it reads
  // from.
  std::unique_ptr<Harness> h_;
};

TEST_F(JsonInputs, FilesThatAreNotRegularOrTooLargeAreOneErrorNamingThem) {
  fs::create_symlink("/dev/zero", tmp_.path + "/zero.json");
  ASSERT_EQ(mkfifo((tmp_.path + "/fifo.json").c_str(), 0644), 0);
  fs::create_directory(tmp_.path + "/folder.json");
  { std::ofstream(tmp_.path + "/huge.json") << "[" << std::string(kMaxInputFileBytes, ' ') << "]"; }
  // huge.json is an empty array padded with spaces to two bytes over the cap. It is valid JSON, so
  // its size is the only ground for refusing it.
  const std::pair<const char*, const char*> cases[] = {
      {"zero.json", "is not a regular file"},
      {"fifo.json", "is not a regular file"},
      {"folder.json", "is a folder, not a file"},
      {"huge.json", "is larger than 16 MB"},
  };
  for (auto [name, why] : cases) {
    SCOPED_TRACE(name);
    const std::string e = sceneError(name);
    // rfind with position 0 is a starts-with test: the message has to open with the name the
    // caller used.
    EXPECT_EQ(e.rfind(name, 0), 0u) << e;
    EXPECT_NE(e.find(why), std::string::npos) << e;
  }
  // A replay too.
  EXPECT_NE(replayError("fifo.json").find("is not a regular file"), std::string::npos);
}

TEST_F(JsonInputs, NestingPastTheLimitIsRefusedWhereverItIs) {
  // Deep enough that a parser recursing once per bracket could run out of stack, so the limit must
  // act before such a parser descends.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // With a limit of 64 this is 61 arrays, and the object around them in fits.json makes 62 levels,
  // just inside.
  const std::string justFits = std::string(kMaxJsonDepth - 3, '[') + std::string(kMaxJsonDepth - 3, ']');
  write("generated.json", R"({"objects": [{"generate": "nothing", "extra": )" + deep + "}]}");
  write("prefabs/deep.json", R"({"name": "D", "extra": )" + deep + "}");
  // This scene is shallow itself; the excess nesting is in the prefab it names, so the limit must
  // hold for files loaded on the way.
  write("uses_prefab.json", R"({"objects": [{"prefab": "deep"}]})");
  // 1000 opening brackets, none closed, but all inside a string value. A counter that ignored
  // quoting would refuse the file.
  write("in_string.json", R"({"objects": [{"name": ")" + std::string(1000, '[') + R"("}]})");
  write("fits.json", R"({"comment": )" + justFits + R"(, "objects": []})");
  write("replay.json", "[" + deep + "]");
  for (const char* name : {"generated.json", "uses_prefab.json"}) {
    const std::string e = sceneError(name);
    EXPECT_NE(e.find("nested deeper than 64 levels"), std::string::npos) << e;
    EXPECT_NE(e.find("line 1, column "), std::string::npos) << e;
  }
  EXPECT_EQ(sceneError("in_string.json"), "loaded") << "brackets in strings do not count";
  const std::string fits = sceneError("fits.json");
  // Asserts only that nesting is not the complaint, so the test does not depend on how the loader
  // treats the extra key.
  EXPECT_EQ(fits.find("nested"), std::string::npos) << fits;
  EXPECT_NE(replayError("replay.json").find("nested deeper"), std::string::npos);
}

TEST_F(JsonInputs, ReplayTimesOutsideAWeekAreRefused) {
  // 604800 is 7 x 24 x 3600 seconds. The values cover one second too many, a negative time, and
  // numbers that are valid doubles but far too large to be turned into frame counts.
  for (const char* at : {"1e15", "1e308", "-1", "604801"}) {
    SCOPED_TRACE(at);
    write("r.json", std::string(R"([{"at": )") + at + R"(, "tapScreen": [1, 1]}])");
    const std::string e = replayError("r.json");
    EXPECT_NE(e.find("\"at\" must be a number of seconds from 0 to 604800"), std::string::npos) << e;
  }
  // The limit itself is allowed, and with a single event the duration is that event's time.
  write("r.json", R"([{"at": 604800, "tapScreen": [1, 1]}])");
  EXPECT_DOUBLE_EQ(Replay::load(tmp_.path + "/r.json").duration(), 604800);
}

}  // namespace
}  // namespace engine
