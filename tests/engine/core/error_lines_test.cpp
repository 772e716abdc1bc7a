// Error lines a newcomer can act on: a failed reference names its field, the scene and the fix;
// a fault met every frame is written twice, then counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/harness.h"
#include "engine/registry.h"

using engine::Harness;
using engine::Object;
using Lines = std::vector<std::string>;

namespace {

// Faults on each update while broken is set, by using a reference that is unset or whose target
// was destroyed. The flags choose which reference: useInstance is looked at first, then useGate,
// and with neither it is target.
struct Wired : engine::Behaviour {
  engine::Ref<Object> target;
  std::vector<engine::Ref<Object>> gates;
  bool useGate = false;
  // Shared by all instances and tests in the process, so it has to stay unset. It is not
  // registered as a field either, which is why its error line names none.
  static inline engine::Ref<Wired> Instance;  // a reference no scene file fills
  bool useInstance = false;
  bool broken = true;
  void onUpdate() override {
    if (!broken) return;
    if (useInstance)
      Instance->broken = false;
    else if (useGate)
      gates[1]->setActive(false);
    else
      target->setActive(false);
  }
};

struct ErrorLines : ::testing::Test {
  Harness h;
  engine::Scene* scene = nullptr;
  void SetUp() override {
    // The field names in the expected messages come from this registration, and the local
    // harnesses below rely on it too.
    engine::TypeRegistry::instance().add<Wired>("Wired").field("target", &Wired::target).field("gates", &Wired::gates);
    h.console().setStdout(false);
    scene = &h.runtime().newScene("garage");
  }
  Wired& wired() { return scene->create("Lot").add<Wired>(); }
};

TEST_F(ErrorLines, AFailedReferenceNamesItsFieldTheSceneAndTheFix) {
  struct Case {
    const char* name;
    bool destroyTarget, useInstance, useGate;
    std::string cause;
  };
  const Case cases[] = {
      {"unset field", false, false, false, "field 'target' is not set (scene 'garage'): give it an object path in the scene file"},
      {"target destroyed", true, false, false,
       "field 'target' points at a destroyed object (scene 'garage'): test it (if (target)) before use, or keep its target alive"},
      {"not a field", false, true, false, "reference is not set (scene 'garage')"},
      {"an element of a list field", false, false, true, "field 'gates[1]' is not set (scene 'garage'): give it an object path in the scene file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case keeps lines and open runs of repeated faults from one case out
    // of the next.
    Harness local;
    local.console().setStdout(false);
    engine::Scene& s = local.runtime().newScene("garage");
    Wired& w = s.create("Lot").add<Wired>();
    w.useInstance = c.useInstance;
    w.useGate = c.useGate;
    // Gives the list two unset elements, so gates[1] exists and the fault is the empty reference,
    // not the index.
    w.gates.resize(2);
    if (c.destroyTarget) {
      Object& t = s.create("Gate");
      w.target = &t;
      local.runtime().destroy(t);  // at the end of the first frame
      local.stepFrames(1);
      // Drops whatever the first frame wrote, while the target still lived during the update, so
      // only the fault after its destruction is compared.
      local.console().clear();
    }
    local.stepFrames(1);
    EXPECT_EQ(local.console().texts(), Lines{"Wired on 'Lot': update: " + c.cause});
  }
}

TEST_F(ErrorLines, AFaultEveryFrameIsWrittenTwiceThenCountedWhenItStops) {
  Wired& w = wired();
  const std::string line = "Wired on 'Lot': update: field 'target' is not set (scene 'garage'): give it an object path in the scene file";
  // 120 faulty frames: two lines are written and the other 118 are held back for the count.
  h.stepFrames(120);
  EXPECT_EQ(h.console().texts(), (Lines{line, line}));
  w.broken = false;
  // At 60 frames a second, 59 quiet frames fall one short of a second; the next one closes the run
  // and writes the count.
  h.stepFrames(59);
  EXPECT_EQ(h.console().texts().size(), 2u) << "the run is still open within a second";
  h.stepFrames(1);
  EXPECT_EQ(h.console().texts(), (Lines{line, line, line + " (repeated 118 more times)"}));
  // Once closed, the same fault starts a new run.
  w.broken = true;
  // A single frame is enough, as the first fault of a new run is written at once.
  h.stepFrames(1);
  EXPECT_EQ(h.console().texts().back(), line);
}

TEST_F(ErrorLines, ARunStillOpenIsCountedWhenTheRuntimeEnds) {
  const std::filesystem::path log = std::filesystem::path(::testing::TempDir()) / "error_lines_run.log";
  // A file left by an earlier test run could add its lines to the three expected below.
  std::filesystem::remove(log);
  {
    Harness local;
    local.console().setStdout(false);
    ASSERT_TRUE(local.console().openLogFile(log.string()));
    local.runtime().newScene("garage").create("Lot").add<Wired>();
    // Five faults: two written as they happen and three left over. The count is written when the
    // harness goes out of scope, so the log is read after that block.
    local.stepFrames(5);
  }
  std::ifstream in(log);
  Lines written;
  for (std::string l; std::getline(in, l);) written.push_back(l);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_NE(written[2].find("is not set (scene 'garage'): give it an object path in the scene file (repeated 3 more times)"),
            std::string::npos)
      << written[2];
}

}  // namespace
