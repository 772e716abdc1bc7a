// 2D triggers: overlap of UI rectangles notifies both objects once per entry.
#include <gmock/gmock.h>

#include "ui_fixture.h"

using Lines = std::vector<std::string>;
using ::testing::UnorderedElementsAre;

namespace uitest {
namespace {

// A 100-wide zone at canvas x 400..500 and a 20-wide pointer that starts at x 0..20; the
// pointer's probe is disabled and must still hear about entries.
const char* kZoneScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Zone", "tag": "3X", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [400, 0], "sizeDelta": [100, 100]},
      {"type": "Trigger2D"}, {"type": "UiProbe"}]},
    {"name": "Pointer", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [20, 100]},
      {"type": "Trigger2D"}, {"type": "UiProbe", "enabled": false}]}
  ]}]})";

struct Trigger2DTest : UiTest {
  Trigger2DTest() { load(kZoneScene); }
  void pointerAt(float x) {
    get<engine::RectTransform>("Canvas/Pointer").anchoredPosition.x = x;
    h.stepFrames(1);
  }
};

TEST_F(Trigger2DTest, EachEntryNotifiesBothSidesOnce) {
  pointerAt(380);  // touching the zone's edge is not an overlap
  EXPECT_EQ(take(), Lines{});
  pointerAt(390);
  EXPECT_THAT(take(), UnorderedElementsAre("Zone enter Pointer", "Pointer enter Zone"));
  pointerAt(420);
  pointerAt(470);
  EXPECT_EQ(take(), Lines{}) << "still inside";
  pointerAt(600);
  pointerAt(450);
  EXPECT_THAT(take(), UnorderedElementsAre("Zone enter Pointer", "Pointer enter Zone")) << "left and came back";
  find("Canvas/Zone").setActive(false);
  h.stepFrames(1);
  find("Canvas/Zone").setActive(true);
  h.stepFrames(1);
  EXPECT_THAT(take(), UnorderedElementsAre("Zone enter Pointer", "Pointer enter Zone")) << "switched off and on again";
}

}  // namespace
}  // namespace uitest
