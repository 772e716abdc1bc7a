// Scene files: loading by build index, prefabs, references, survivors, and rejected files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/harness.h"
#include "engine/scene_loader.h"
#include "recorder.h"

using engine::Harness;
using engine::Object;

namespace {

// Has a field for each kind of value the tests load: references to an object and to a behaviour, a
// list, numbers, a flag, text, a vector and a colour. The default speed of 5 differs from the 3
// and 7 in the files, so a value that was not applied shows.
struct Linked : engine::Behaviour {
  engine::Ref<Object> target;
  engine::Ref<enginetest::Recorder> recorder;
  std::vector<engine::Ref<Object>> list;
  float speed = 5;
  int count = 0;
  bool flag = false;
  std::string text;
  engine::Vec3 offset{0, 0, 0};
  engine::Color tint{1, 1, 1, 1};
};

// Makes itself the single copy and survives loads; a later copy destroys itself.
struct Singleton : engine::Behaviour {
  // Static, so it outlives a scene load and the next scene's copy can find the first one.
  static engine::Ref<Singleton> instance;
  void onCreate() override {
    // A Ref to a destroyed object tests false, so once the first copy is gone a new one may take
    // its place.
    if (instance && instance.get() != this) {
      // destroy only takes effect at the end of a frame, so the return is needed: without it the
      // doomed copy would still make itself the instance and be kept across loads.
      runtime().destroy(object());
      return;
    }
    instance = this;
    runtime().keepAcrossLoads(object());
  }
};
engine::Ref<Singleton> Singleton::instance;

// Writes a small set of scene and prefab files to a new directory for each test. The harness is
// held by pointer because its options need that directory, which is known only in SetUp.
struct Scenes : ::testing::Test {
  std::filesystem::path dir;
  std::unique_ptr<Harness> h;

  void SetUp() override {
    enginetest::registerTestTypes();
    engine::TypeRegistry::instance()
        .add<Linked>("Linked")
        .field("target", &Linked::target)
        .field("recorder", &Linked::recorder)
        .field("list", &Linked::list)
        .field("speed", &Linked::speed)
        .field("count", &Linked::count)
        .field("flag", &Linked::flag)
        .field("text", &Linked::text)
        .field("offset", &Linked::offset)
        .field("tint", &Linked::tint);
    engine::TypeRegistry::instance().add<Singleton>("Singleton");
    // The static may still hold what the previous test left, so each test begins with no instance.
    Singleton::instance.reset();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vexlot-scenes-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir / "prefabs");
    // The paths in this prefab, "Body/Wheel" and "Body", start at the car's own root, so each
    // instance links to its own parts.
    write("prefabs/car.json", R"({"name": "Car", "tag": "Player",
      "components": [{"type": "Linked", "target": "Body/Wheel", "speed": 3, "list": ["Body"]}],
      "children": [{"name": "Body", "children": [{"name": "Wheel"}]}]})");
    // In "set", the key "" means the root of the instance and "Body" the child at that path. The
    // list given for Car 2 uses scene paths, one with a leading slash and one without. Ui gives
    // its list as the children of Lot.
    write("a.json", R"({"objects": [
      {"name": "Manager", "components": [{"type": "Singleton"}, {"type": "Recorder", "label": "m"}]},
      {"name": "Lot", "children": [
        {"prefab": "car", "name": "Car 1", "position": [1, 0, 2]},
        {"prefab": "car", "name": "Car 2", "set": {"": {"Linked": {"speed": 7, "list": ["/Lot/Car 1", "Lot/Car 1/Body"]}},
                                                 "Body": {"active": false}}}]},
      {"name": "Ui", "components": [{"type": "Linked", "target": "Lot/Car 2/Body/Wheel", "recorder": "Manager", "list": {"childrenOf": "Lot"},
                                     "count": 3, "flag": true, "text": "hi", "offset": [1, 2, 3], "enabled": false}]}]})");
    write("b.json", R"({"objects": [{"name": "Manager", "components": [{"type": "Singleton"}]}, {"name": "Other"}]})");
    engine::RuntimeOptions opts;
    opts.assetDir = dir.string();
    // The position in this list is the build index: a.json is 0 and b.json is 1.
    opts.buildList = {"a.json", "b.json"};
    h = std::make_unique<Harness>(opts);
  }
  void TearDown() override {
    // The runtime goes first, while its asset directory still exists.
    h.reset();
    std::filesystem::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // loads it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(Scenes, LoadsObjectsPrefabsOverridesAndReferences) {
  h->loadScene(0);
  engine::Runtime& rt = h->runtime();
  Object* car1 = rt.find("Lot/Car 1");
  Object* car2 = rt.find("Lot/Car 2");
  // Stops the test here if a car is missing, since the lines below look through both pointers.
  ASSERT_TRUE(car1 && car2);
  EXPECT_EQ(car1->tag(), "Player");
  EXPECT_EQ(car1->transform().position(), engine::Vec3(1, 0, 2));
  auto* l1 = car1->get<Linked>();
  auto* l2 = car2->get<Linked>();
  // Three values compete for speed: the class default 5, the prefab's 3 and Car 2's 7. Car 1 has
  // no override, so it keeps the prefab's value.
  EXPECT_EQ(l1->speed, 3);
  EXPECT_EQ(l2->speed, 7) << "per-instance override";
  EXPECT_EQ(l1->target.get(), car1->find("Body/Wheel")) << "prefab paths start at the prefab's own root";
  EXPECT_EQ(l2->target.get(), car2->find("Body/Wheel"));
  ASSERT_EQ(l2->list.size(), 2u);
  // Paths in an override are found from the scene and not from the car they belong to: this entry
  // of Car 2 leads to Car 1.
  EXPECT_EQ(l2->list[0].get(), car1);
  EXPECT_EQ(l2->list[1].get(), car1->find("Body")) << "an override replaces the prefab's list and its links";
  ASSERT_EQ(l1->list.size(), 1u);
  EXPECT_EQ(l1->list[0].get(), car1->find("Body"));
  EXPECT_FALSE(car2->find("Body")->activeSelf());
  auto* ui = rt.find("Ui")->get<Linked>();
  EXPECT_FALSE(ui->enabled());
  EXPECT_EQ(ui->target.get(), car2->find("Body/Wheel"));
  EXPECT_EQ(ui->recorder.get(), rt.find("Manager")->get<enginetest::Recorder>());
  EXPECT_EQ(ui->count, 3);
  EXPECT_TRUE(ui->flag);
  EXPECT_EQ(ui->text, "hi");
  EXPECT_EQ(ui->offset, engine::Vec3(1, 2, 3));
  ASSERT_EQ(ui->list.size(), 2u) << "a list written as the children of an object";
  EXPECT_EQ(ui->list[0].get(), car1);
  EXPECT_EQ(ui->list[1].get(), car2);
}

TEST_F(Scenes, LoadByIndexAtEndOfFrameKeepsSurvivorAndDropsSecondCopy) {
  h->loadScene(0);
  Object* manager = h->runtime().find("Manager");
  // Held as a Ref because Lot goes away in the load, and a Ref can still be tested afterwards. The
  // plain manager pointer stays valid because its object is kept.
  engine::Ref<Object> lot(h->runtime().find("Lot"));
  h->runtime().loadScene(1);
  EXPECT_TRUE(lot) << "the load waits for the end of the frame";
  h->stepFrames(1);
  EXPECT_FALSE(lot);
  EXPECT_EQ(h->runtime().currentScene()->buildIndex(), 1);
  EXPECT_TRUE(Singleton::instance);
  EXPECT_EQ(&Singleton::instance->object(), manager) << "the first copy survives";
  // The second Manager asks for its own destruction while b.json is being loaded, at the end of
  // the previous frame, so it takes one more frame until it is gone.
  h->stepFrames(1);
  EXPECT_EQ(h->runtime().findObjectsOfType<Singleton>().size(), 1u) << "the second copy destroyed itself";
  EXPECT_NE(h->runtime().find("Other"), nullptr);
}

TEST_F(Scenes, BrokenFilesAreRejectedWholeWithFileAndPlace) {
  struct Case {
    const char* text;
    const char* place;
    const char* cause;
  };
  // place is a JSON pointer to the faulty value, in which a slash inside a key is written ~1:
  // "Body/Door" becomes "Body~1Door". The count 4294967297 is 2^32 + 1, which would turn into 1 if
  // it were cut to 32 bits, and -2147483649 is one below the smallest int. 1e300 fits a double but
  // not a float, whose largest value is about 3.4e38.
  const Case cases[] = {
      {R"({"objects": [ {"name": "A",} ]})", "line 1", "invalid JSON"},
      {R"({"objects": [{"components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type", "unknown behaviour type 'Nope'"},
      {R"({"objects": [{"components": [{"type": "Linked", "sped": 1}]}]})", "/objects/0/components/0/sped", "unknown field"},
      {R"({"objects": [{"components": [{"type": "Linked", "speed": "fast"}]}]})", "/objects/0/components/0/speed", "expected a number"},
      {R"({"objects": [{"components": [{"type": "Linked", "count": 1.5}]}]})", "/objects/0/components/0/count", "expected an integer"},
      {R"({"objects": [{"components": [{"type": "Linked", "count": 4294967297}]}]})", "/objects/0/components/0/count",
       "expected an integer from -2147483648 to 2147483647"},
      {R"({"objects": [{"components": [{"type": "Linked", "count": -2147483649}]}]})", "/objects/0/components/0/count",
       "expected an integer from"},
      {R"({"objects": [{"components": [{"type": "Linked", "speed": 1e300}]}]})", "/objects/0/components/0/speed",
       "expected a number within a float's range"},
      {R"({"objects": [{"components": [{"type": "Linked", "target": "Missing/Path"}]}]})", "/objects/0/components/0/target",
       "no object at path 'Missing/Path'"},
      {R"({"objects": [{"name": "X"}, {"components": [{"type": "Linked", "recorder": "X"}]}]})", "/objects/1/components/0/recorder",
       "has no component"},
      {R"({"objects": [{"prefab": "truck"}]})", "/objects/0/prefab", "prefab 'truck' not found"},
      {R"({"objects": [{"prefab": "car", "set": {"Body/Door": {"active": false}}}]})", "/objects/0/set/Body~1Door", "no object at path"},
      {R"({"objects": [{"position": [1, 2]}]})", "/objects/0/position", "expected an array of 3 numbers"},
      {R"({"objects": [{"colour": 1}]})", "/objects/0/colour", "unknown key"},
      {R"({"objects": {}})", "/objects", "expected an array"},
      {"3e366e6", "bad.json", "invalid JSON"},
  };
  for (const Case& c : cases) {
    write("bad.json", c.text);
    // Stays empty if nothing is thrown, and the checks below then fail for that case.
    std::string error;
    try {
      h->runtime().loadSceneFileNow("bad.json");
    } catch (const engine::SceneError& e) {
      error = e.what();
    }
    SCOPED_TRACE(c.text);
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the file name.
    EXPECT_EQ(error.rfind("bad.json", 0), 0u) << error;
    EXPECT_NE(error.find(c.place), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    // No test step has loaded a scene before, so a null scene here means that nothing of the
    // broken file was kept.
    EXPECT_EQ(h->runtime().currentScene(), nullptr) << "nothing half-loaded runs";
  }
}

// A load asked for a scene the build list lacks is reported at the end of the frame; the game stays.
TEST_F(Scenes, LoadOfAnIndexOutsideTheBuildListIsReported) {
  // Two indices below the range and one just past it: with two scenes, 0 and 1 are valid.
  for (int index : {-1, -7, 2}) {
    SCOPED_TRACE(index);
    h->loadScene(0);
    // Cleared so that the message found below must come from the load under test.
    h->console().clear();
    h->runtime().loadScene(index);
    h->stepFrames(1);
    EXPECT_EQ(h->runtime().currentScene()->buildIndex(), 0);
    // The failed request is used up, so it is not tried again in the next frame.
    EXPECT_EQ(h->runtime().pendingLoad(), engine::Runtime::kNoLoad);
    EXPECT_EQ(h->runtime().lastLoadError(), "scene build index " + std::to_string(index) + " is not in the build list (2 scenes)");
    EXPECT_TRUE(h->console().contains(h->runtime().lastLoadError()));
  }
}

TEST_F(Scenes, ColoursAreHexDigitsWithOptionalAlpha) {
  struct Case {
    const char* tint;
    std::optional<engine::Color> read;  // empty: the file is refused
  };
  // "#ff8000" reads as 255/255, 128/255 and 0, with alpha 1 when the last two digits are left out.
  // "#ff800" is one digit short and "ff8000ff" lacks the #. The remaining refused ones have the
  // right length, so the characters themselves must be checked: a lenient converter such as strtol
  // would accept the pairs "-1", "+f" and " f" as numbers.
  const Case cases[] = {
      {R"("#ff8000")", engine::Color(1, 128 / 255.0f, 0, 1)},
      {R"("#FF800080")", engine::Color(1, 128 / 255.0f, 0, 128 / 255.0f)},
      {"[0.5, 0.25, 1]", engine::Color(0.5f, 0.25f, 1, 1)},
      {R"("#ff800")", std::nullopt},
      {R"("ff8000ff")", std::nullopt},
      {R"("#-1-1-1")", std::nullopt},
      {R"("#+f+f+f")", std::nullopt},
      {R"("# f0f0f")", std::nullopt},
      {R"("#0x1234")", std::nullopt},
      {R"("#gg0000")", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tint);
    // tint goes in as raw JSON, which is why the strings in the table carry their own quotes and
    // an array fits as well.
    write("tint.json", std::string(R"({"objects": [{"name": "T", "components": [{"type": "Linked", "tint": )") + c.tint + "}]}]}");
    std::string error;
    try {
      h->runtime().loadSceneFileNow("tint.json");
    } catch (const engine::SceneError& e) {
      error = e.what();
    }
    if (c.read) {
      // Stops before the lookup if the load failed, since T would then not be there to look
      // through.
      ASSERT_EQ(error, "");
      EXPECT_EQ(h->runtime().find("T")->get<Linked>()->tint, *c.read);
    } else {
      EXPECT_NE(error.find("/objects/0/components/0/tint: expected a colour"), std::string::npos) << error;
    }
  }
}

TEST_F(Scenes, InstantiatedPrefabIsActivatedInPlace) {
  h->loadScene(0);
  // Loading a.json has already logged calls from Manager's recorder, so they are dropped here.
  enginetest::callLog().clear();
  engine::SceneLoader loader(h->runtime());
  Object& lot = *h->runtime().find("Lot");
  // The description adds a Recorder next to the Linked that the prefab brings, and lot becomes the
  // parent.
  Object& car = loader.instantiateJson({{"prefab", "car"}, {"name", "Car 3"}, {"components", {{{"type", "Recorder"}, {"label", "c3"}}}}},
                                       "test", *h->runtime().currentScene(), &lot);
  EXPECT_EQ(car.parent(), &lot);
  EXPECT_TRUE(car.activeInHierarchy());
  EXPECT_EQ(car.get<Linked>()->target.get(), car.find("Body/Wheel"));
  // No frame is stepped, so create and activate ran before instantiateJson returned, once each.
  // Start would follow in the next frame.
  EXPECT_EQ(enginetest::callLog().calls, (std::vector<std::string>{"c3.create", "c3.activate"}));
}

}  // namespace
