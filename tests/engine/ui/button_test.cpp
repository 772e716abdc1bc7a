// Buttons: clicks through real hit testing, what blocks them, and their bindings in scene files.
#include "engine/scene_loader.h"
#include "ui_fixture.h"

using engine::Button;
using Lines = std::vector<std::string>;

namespace uitest {
namespace {

// A 400x200 button in the middle of a 1080x1920 canvas: its centre is (270, 480) on the 540x960
// screen. The slots let cases put objects around it.
std::string buttonScene(const std::string& buttonExtra = "", const std::string& bindings = R"({"target": "GameManager", "method": "Ping"})",
                        const std::string& rootsBefore = "", const std::string& siblingsBefore = "",
                        const std::string& siblingsAfter = "", const std::string& rootsAfter = "") {
  // The pieces are spliced in as raw JSON, so each brings its own comma: buttonExtra and the
  // "before" slots end with one, the "after" slots start with one. An empty piece leaves the scene
  // valid.
  return R"({"objects": [)" + rootsBefore + R"(
    {"name": "GameManager", "components": [{"type": "UiProbe"}]},
    {"name": "Helper", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         siblingsBefore + R"(
      {"name": "Play", )" + buttonExtra + R"( "components": [
        {"type": "RectTransform", "sizeDelta": [400, 200]},
        {"type": "Image", "color": "#3080ff", "cornerRadius": 24},
        {"type": "Button", "onClick": [)" +
         bindings + R"(]}],
       "children": [{"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "Play"}]}]})" +
         siblingsAfter + R"(
    ]})" + rootsAfter +
         "]}";
}

const engine::Vec2 kCentre{270, 480};
// Anchors at 0 and 1 with a zero sizeDelta stretch the panel over its whole parent, so it also
// covers the button's centre.
const char* kPanel = R"({"name": "Panel", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]})";

TEST_F(UiTest, ClickCallsEveryBindingWithItsArgumentAndTheGameStillSeesTheTap) {
  load(buttonScene("", R"({"target": "GameManager", "method": "Ping"},
      {"target": "GameManager", "type": "UiProbe", "method": "PingInt", "arg": 3},
      {"target": "GameManager", "method": "PingText", "arg": "gold"})"));
  ASSERT_TRUE(h.click("Canvas/Play"));
  // Bindings run in list order and before the probes hear of the tap. Both probes still report it,
  // so a click on a button does not use the tap up.
  EXPECT_EQ(take(), (Lines{"GameManager Ping", "GameManager PingInt 3", "GameManager PingText gold", "GameManager saw tap",
                           "Helper saw tap"}));
}

TEST_F(UiTest, PressAndReleaseMustBothBeOnTheButton) {
  load(buttonScene());
  auto& play = get<Button>("Canvas/Play");
  h.press(kCentre);
  h.stepFrames(1);
  EXPECT_TRUE(play.pressed());
  h.release(kCentre);
  h.stepFrames(1);
  EXPECT_FALSE(play.pressed());
  EXPECT_EQ(h.console().count("GameManager Ping"), 1u) << "down and up in different frames";

  // Each half of the gesture misses once: first the release lands off the button, then the press
  // does. The count runs over the whole test, so it has to stay at the 1 from the first click.
  h.press(kCentre);
  h.release({20, 20});
  h.stepFrames(1);
  h.press({20, 20});
  h.release(kCentre);
  h.stepFrames(1);
  EXPECT_FALSE(play.pressed());
  EXPECT_EQ(h.console().count("GameManager Ping"), 1u) << "released off the button, or pressed off it";
}

// The values index the slots array in TopmostHitDecides, whose entries are passed to buttonScene
// in this same order. Reordering one without the other puts objects in the wrong place.
enum class Slot { RootBefore, SiblingBefore, SiblingAfter, RootAfter };

struct CoverCase {
  const char* name;
  // GoogleTest finds this friend through argument-dependent lookup and prints the case by its name
  // instead of its raw bytes.
  friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }
  Slot slot;
  std::string object;
  // Whether a tap at the button's centre must still reach the button.
  bool clicked;
};

// Among siblings the later one lies on top. The two sort order cases put their canvas where
// hierarchy order alone would suggest the opposite result, so they pass only if sortOrder outranks
// hierarchy.
const CoverCase kCoverCases[] = {
    {"panel over the button blocks it", Slot::SiblingAfter, kPanel, false},
    {"panel before the button lies below it", Slot::SiblingBefore, kPanel, true},
    {"panel that is no raycast target lets it through", Slot::SiblingAfter,
     R"({"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
         {"type": "Image", "raycastTarget": false}]})",
     true},
    {"switched off panel lets it through", Slot::SiblingAfter,
     R"({"name": "Panel", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
         {"type": "Image"}]})",
     true},
    {"higher sort order canvas earlier in the hierarchy blocks it", Slot::RootBefore,
     std::string(R"({"name": "Popup", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [)") + kPanel + "]}", false},
    {"lower sort order canvas later in the hierarchy lies below it", Slot::RootAfter,
     std::string(R"({"name": "Backdrop", "components": [{"type": "Canvas", "sortOrder": -1}], "children": [)") + kPanel + "]}", true},
    {"panel on a disabled canvas lets it through", Slot::RootAfter,
     std::string(R"({"name": "Popup", "components": [{"type": "Canvas", "enabled": false}], "children": [)") + kPanel + "]}", true},
};

// UiTest supplies the harness and the scene loading, WithParamInterface supplies GetParam().
// TEST_P needs both in one class.
class ButtonCover : public UiTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(ButtonCover, TopmostHitDecides) {
  const CoverCase& c = GetParam();
  std::string slots[4];
  bool before = c.slot == Slot::RootBefore || c.slot == Slot::SiblingBefore;
  // One slot is filled and the other three stay empty. SiblingAfter, for example, is index 2 and
  // gets a comma followed by the panel, which continues the list after the Play object; RootBefore
  // is index 0 and gets the object followed by a comma.
  slots[static_cast<int>(c.slot)] = before ? c.object + "," : "," + c.object;
  load(buttonScene("", R"({"target": "GameManager", "method": "Ping"})", slots[0], slots[1], slots[2], slots[3]));
  h.tap(kCentre);
  EXPECT_EQ(h.console().count("GameManager Ping"), c.clicked ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonCover, ::testing::ValuesIn(kCoverCases), ByName());

struct DeadButtonCase {
  const char* name;
  friend void PrintTo(const DeadButtonCase& c, std::ostream* os) { *os << c.name; }
  // Needs a trailing comma when not empty, because the "components" key follows it.
  const char* objectKeys;  ///< spliced into the button object
  // Goes in right after the button's type key, again with its own trailing comma.
  const char* buttonFields;
};

const DeadButtonCase kDeadButtonCases[] = {
    {"switched off object", R"("active": false,)", ""},
    {"disabled Button", "", R"("enabled": false,)"},
    {"not interactable", "", R"("interactable": false,)"},
};

class DeadButton : public UiTest, public ::testing::WithParamInterface<DeadButtonCase> {};

TEST_P(DeadButton, IsNotClickedByPointerOrCode) {
  const DeadButtonCase& c = GetParam();
  std::string scene = buttonScene(c.objectKeys);
  const std::string button = R"("type": "Button",)";
  // The search text must match the spelling in buttonScene exactly. If it is not found, replace
  // throws std::out_of_range and the case fails. For the disabled Button the result begins with
  // "type": "Button","enabled": false, and goes on with onClick.
  scene.replace(scene.find(button), button.size(), button + c.buttonFields);
  load(scene);
  h.tap(kCentre);
  // The tap above and this direct call share the count below, so zero means that neither route ran
  // the binding.
  EXPECT_FALSE(get<Button>("Canvas/Play").click());
  EXPECT_EQ(h.console().count("GameManager Ping"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadButton, ::testing::ValuesIn(kDeadButtonCases), ByName());

TEST_F(UiTest, FailingBindingWritesOneErrorAndTheOthersStillRun) {
  // Helper's binding comes first, so the second one runs only if the failure does not end the loop
  // over the bindings.
  load(buttonScene("", R"({"target": "Helper", "method": "Ping"}, {"target": "GameManager", "method": "Ping"})"));
  h.runtime().destroy(find("Helper"));
  h.stepFrames(1);
  // Drops the lines written so far, so the comparison below sees just what click() produces.
  take();
  // click() reports true even though one of its bindings fails: the button itself was able to be
  // clicked.
  ASSERT_TRUE(get<Button>("Canvas/Play").click());
  EXPECT_EQ(take(), (Lines{"Button on 'Canvas/Play': button call: target object is destroyed", "GameManager Ping"}));
}

TEST_F(UiTest, BindingsLoadFromSceneText) {
  // Uses a loader of its own to get hold of the returned scene, in which the objects are then
  // looked up.
  engine::SceneLoader loader(h.runtime());
  auto scene = loader.loadSceneText(buttonScene("", R"({"target": "GameManager", "type": "UiProbe", "method": "PingInt", "arg": 3},
      {"target": "GameManager", "method": "PingText", "arg": "gold"})"),
                                    "menu", -2);
  const auto& bindings = scene->find("Canvas/Play")->require<Button>().onClick;
  ASSERT_EQ(bindings.size(), 2u);
  // The path in the JSON has become a reference to the object itself, hence the pointer
  // comparison.
  EXPECT_EQ(bindings[0].target.get(), scene->find("GameManager"));
  EXPECT_EQ(bindings[0].type, "UiProbe");
  EXPECT_EQ(bindings[0].method, "PingInt");
  // The JSON type of "arg" decides the kind: the number 3 becomes an Int, the quoted "gold" a
  // String.
  EXPECT_EQ(bindings[0].arg.kind, engine::MethodArg::Kind::Int);
  EXPECT_EQ(bindings[0].arg.intValue, 3);
  EXPECT_EQ(bindings[1].arg.kind, engine::MethodArg::Kind::String);
  EXPECT_EQ(bindings[1].arg.stringValue, "gold");
}

struct BadBindingCase {
  const char* name;
  friend void PrintTo(const BadBindingCase& c, std::ostream* os) { *os << c.name; }
  const char* binding;
  // A part of the expected message, not the whole text.
  const char* error;
};

// Arguments are matched by kind without conversion: "3" in quotes is refused for an int method,
// and 1.5 is refused before any method comes into play. Naming a type changes the message for an
// unknown method, because the search is then limited to that type.
const BadBindingCase kBadBindingCases[] = {
    {"unknown method", R"({"target": "GameManager", "method": "Nope"})", "no behaviour on 'GameManager' has a method 'Nope'"},
    {"unknown method of a named type", R"({"target": "GameManager", "type": "UiProbe", "method": "Nope"})",
     "UiProbe has no method 'Nope'"},
    {"unknown type", R"({"target": "GameManager", "type": "Missing", "method": "Ping"})", "unknown behaviour type 'Missing'"},
    {"type not on the target", R"({"target": "Canvas", "type": "UiProbe", "method": "Ping"})",
     "object 'Canvas' has no UiProbe with a method 'Ping'"},
    {"unknown target", R"({"target": "Nobody", "method": "Ping"})", "no object at path 'Nobody'"},
    {"missing argument", R"({"target": "GameManager", "type": "UiProbe", "method": "PingInt"})",
     "method 'PingInt' of UiProbe takes an int argument, the binding gives no argument"},
    {"argument of the wrong kind", R"({"target": "GameManager", "method": "PingInt", "arg": "3"})",
     "method 'PingInt' of UiProbe takes an int argument, the binding gives a string argument"},
    {"argument the method does not take", R"({"target": "GameManager", "method": "Ping", "arg": 2})",
     "method 'Ping' of UiProbe takes no argument, the binding gives an int argument"},
    {"argument that is neither int nor string", R"({"target": "GameManager", "method": "PingInt", "arg": 1.5})",
     "arg: expected an integer or a string"},
    {"misspelt key", R"({"target": "GameManager", "method": "Ping", "args": 1})", "unknown key 'args'"},
    {"no method", R"({"target": "GameManager"})", "without a \"method\""},
};

class BadBinding : public UiTest, public ::testing::WithParamInterface<BadBindingCase> {};

TEST_P(BadBinding, RejectsTheFileNamingTheCause) {
  const BadBindingCase& c = GetParam();
  engine::SceneLoader loader(h.runtime());
  try {
    loader.loadSceneText(buttonScene("", c.binding), "menu", -2);
    // Reached only when loading does not throw, which means that the bad binding was accepted.
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    std::string what = e.what();
    // The message has to give the place in the file as well as the cause, so both parts are
    // checked.
    EXPECT_NE(what.find("/onClick"), std::string::npos) << what;
    EXPECT_NE(what.find(c.error), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBinding, ::testing::ValuesIn(kBadBindingCases), ByName());

}  // namespace
}  // namespace uitest
