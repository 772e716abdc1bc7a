// Slider and scrollbar values, a scroll view kept in step with its scrollbar, pointer drags and
// the mouse wheel.
#include <cmath>

#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

using engine::ScrollView;
using engine::Scrollbar;
using engine::Slider;
using engine::Vec2;

namespace uitest {
namespace {

// A 600x1000 list centred on the canvas (canvas y 460..1460) showing 3000 units of content, so
// the content can move 2000 units; one button 100 units below the content's top, centred at
// screen (270, 630) while the list is at its top; a linked scrollbar.
const char* kListScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "UiProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "List", "components": [
      {"type": "RectTransform", "sizeDelta": [600, 1000]},
      {"type": "Image", "color": "#202020"},
      {"type": "ScrollView", "content": "Canvas/List/Content", "verticalScrollbar": "Canvas/Bar"}],
     "children": [
      {"name": "Content", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 3000]}],
       "children": [
        {"name": "Item", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
           "anchoredPosition": [0, -100], "sizeDelta": [400, 200]},
          {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "GameManager", "method": "Ping"}]}]}]}]},
    {"name": "Bar", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "sizeDelta": [20, 0]},
      {"type": "Scrollbar", "handleRect": "Canvas/Bar/Handle"}],
     "children": [
      {"name": "Handle", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                        {"type": "Image"}]}]},
    {"name": "Reward", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [800, 60]},
      {"type": "Slider", "value": 3, "fillRect": "Canvas/Reward/Fill"}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}]}]}
  ]}]})";

const Vec2 kItem{270, 630};

struct ScrollTest : UiTest {
  ScrollTest() { load(kListScene); }
  ScrollView& view() { return get<ScrollView>("Canvas/List"); }
  Scrollbar& bar() { return get<Scrollbar>("Canvas/Bar"); }
  float contentTop() { return get<engine::RectTransform>("Canvas/List/Content").rect().yMax(); }
  void move(Vec2 screen) { h.runtime().input().queue({engine::PointerEvent::Kind::Move, screen}); }
};

TEST_F(ScrollTest, ValuesStayWithinZeroToOne) {
  Slider& slider = get<Slider>("Canvas/Reward");
  EXPECT_EQ(slider.value(), 1.0f) << "clamped when loaded";
  EXPECT_EQ(get<engine::RectTransform>("Canvas/Reward/Fill").anchorMax.x, 1.0f) << "fill laid out when loaded";
  const struct {
    float set, expected;
  } cases[] = {{-0.5f, 0}, {1.5f, 1}, {0.25f, 0.25f}, {NAN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    slider.setValue(c.set);
    EXPECT_EQ(slider.value(), c.expected);
    EXPECT_EQ(get<engine::RectTransform>("Canvas/Reward/Fill").anchorMax.x, c.expected);
    bar().setSize(c.set);  // until the linked view sets it again
    EXPECT_EQ(bar().size(), c.expected);
    bar().setValue(c.set);
    EXPECT_EQ(bar().value(), c.expected);
    view().setVerticalNormalizedPosition(c.set);
    EXPECT_EQ(view().verticalNormalizedPosition(), c.expected);
  }
}

TEST_F(ScrollTest, ViewAndScrollbarFollowEachOther) {
  EXPECT_FLOAT_EQ(bar().size(), 1.0f / 3) << "the viewport shows a third of the content";
  EXPECT_FLOAT_EQ(contentTop(), 1460) << "position 1: content top at the viewport top";

  view().setVerticalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(bar().value(), 0.25f);
  EXPECT_FLOAT_EQ(contentTop(), 1460 + 0.75f * 2000);

  bar().setValue(0.5f);
  EXPECT_FLOAT_EQ(view().verticalNormalizedPosition(), 0.5f);
  EXPECT_FLOAT_EQ(contentTop(), 1460 + 1000);
  auto& handle = get<engine::RectTransform>("Canvas/Bar/Handle");
  EXPECT_FLOAT_EQ(handle.anchorMin.y, 1.0f / 3);
  EXPECT_FLOAT_EQ(handle.anchorMax.y, 2.0f / 3);

  h.stepFrames(2);
  EXPECT_FLOAT_EQ(contentTop(), 1460 + 1000) << "unchanged by the view's own late updates";
}

TEST_F(ScrollTest, DragScrollsWithThePointerAndDoesNotClick) {
  h.press(kItem);
  h.stepFrames(1);
  move(kItem + Vec2(0, 50));
  h.stepFrames(1);
  move(kItem + Vec2(0, 100));
  h.release(kItem + Vec2(0, 100));
  h.stepFrames(1);
  // 100 screen pixels are 200 canvas units of the 2000 the content can move.
  EXPECT_FLOAT_EQ(view().verticalNormalizedPosition(), 0.9f);
  EXPECT_FLOAT_EQ(bar().value(), 0.9f);
  EXPECT_FALSE(get<engine::Button>("Canvas/List/Content/Item").pressed());
  EXPECT_EQ(h.console().count("GameManager Ping"), 0u);

  h.press({270, 700});
  h.release({270, 300});
  h.stepFrames(1);
  EXPECT_EQ(view().verticalNormalizedPosition(), 1.0f) << "dragged down past the top: clamped";
}

// A press the system takes back (a cancelled touch) clicks nothing, and a drag stops where it was.
TEST_F(ScrollTest, CancelledPressNeitherClicksNorKeepsDragging) {
  auto cancel = [&] { h.runtime().input().queue({engine::PointerEvent::Kind::Cancel, kItem}); };
  h.press(kItem);
  h.stepFrames(1);
  cancel();
  h.stepFrames(1);
  EXPECT_FALSE(get<engine::Button>("Canvas/List/Content/Item").pressed());
  h.release(kItem);
  h.stepFrames(1);
  EXPECT_EQ(h.console().count("GameManager Ping"), 0u) << "a release after the cancel is no click";

  h.press(kItem);
  h.stepFrames(1);
  move(kItem + Vec2(0, 100));
  h.stepFrames(1);
  cancel();
  h.stepFrames(1);
  EXPECT_FALSE(view().dragging());
  move(kItem + Vec2(0, 300));
  h.stepFrames(1);
  EXPECT_FLOAT_EQ(view().verticalNormalizedPosition(), 0.9f) << "the list stays where the drag left it";
  EXPECT_EQ(h.console().count("GameManager Ping"), 0u);
}

// The mouse wheel over the list moves it a step a notch (towards its top for notches away from
// the user), clamped at both ends; elsewhere on the screen it leaves the list alone.
TEST_F(ScrollTest, WheelOverTheListScrollsItAStepANotch) {
  auto wheel = [&](Vec2 at, float notches) {
    h.runtime().input().queue({engine::PointerEvent::Kind::Scroll, at, notches});
    h.stepFrames(1);
  };
  const float step = engine::UiSystem::kWheelStep / 2000;
  wheel(kItem, -2);
  EXPECT_FLOAT_EQ(view().verticalNormalizedPosition(), 1 - 2 * step);
  EXPECT_FLOAT_EQ(bar().value(), 1 - 2 * step);
  wheel(kItem, 1);
  EXPECT_FLOAT_EQ(view().verticalNormalizedPosition(), 1 - step);
  wheel(kItem, 5);
  EXPECT_EQ(view().verticalNormalizedPosition(), 1.0f) << "clamped at the top";
  wheel(kItem, -100);
  EXPECT_EQ(view().verticalNormalizedPosition(), 0.0f) << "and at the bottom";
  wheel({270, 60}, 3);
  EXPECT_EQ(view().verticalNormalizedPosition(), 0.0f) << "not over the list";
  EXPECT_FALSE(h.runtime().input().pointerDown());
  EXPECT_EQ(h.console().count("GameManager Ping"), 0u) << "a wheel turn is no click";
}

TEST_F(ScrollTest, ContentScrolledOutOfTheViewportIsNotHit) {
  // 400 units up: the item (100..300 below the content top) lies above the viewport, still on
  // the canvas, centred at canvas y 1660 = screen y 830.
  view().setVerticalNormalizedPosition(0.8f);
  h.tap({270, 830});
  EXPECT_EQ(h.console().count("GameManager Ping"), 0u);
  view().setVerticalNormalizedPosition(1);
  h.tap(kItem);
  EXPECT_EQ(h.console().count("GameManager Ping"), 1u);
}

}  // namespace
}  // namespace uitest
