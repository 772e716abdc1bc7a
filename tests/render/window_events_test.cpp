// The window turns mouse and touch input into pointer events in window units, and reports being
// put in the background and shown again.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "tests/render/gl_fixture.h"

namespace {

using Kind = engine::render::WindowEvent::Kind;

class WindowEventsTest : public render_test::GlTest {};

TEST_F(WindowEventsTest, MouseAndFirstFingerBecomePointerEvents) {
  window_->pollEvents();  // whatever the window system sent while opening
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  push(e);
  e.button.which = SDL_TOUCH_MOUSEID;  // the same press echoed from a touch: ignored
  push(e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 7;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  push(f);
  f.tfinger.fingerId = 8;  // a second finger is not the pointer
  push(f);
  f.type = SDL_FINGERUP;
  f.tfinger.fingerId = 7;
  push(f);

  std::vector<engine::render::WindowEvent> events = window_->pollEvents();
  engine::Vec2 size = window_->windowSize();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::PointerDown);
  EXPECT_EQ(events[0].position, engine::Vec2(100, 200));
  EXPECT_EQ(events[1].kind, Kind::PointerDown);
  EXPECT_EQ(events[1].position, engine::Vec2(size.x * 0.5f, size.y * 0.25f));
  EXPECT_EQ(events[2].kind, Kind::PointerUp);
}

TEST_F(WindowEventsTest, WheelTurnsAreReportedInNotches) {
  window_->pollEvents();
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling: the same turn, reported mirrored
  e.wheel.y = 2;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e.wheel.y = 0;  // sideways only
  e.wheel.x = 3;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  std::vector<engine::render::WindowEvent> events = window_->pollEvents();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& w : events) {
    EXPECT_EQ(w.kind, Kind::Wheel);
    EXPECT_EQ(w.wheel, -2.0f);
  }
}

TEST_F(WindowEventsTest, MinimizedOrHiddenAndShownAgainAreReported) {
  window_->pollEvents();
  const struct {
    Uint8 sdl;
    Kind kind;
  } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, Kind::Hidden}, {SDL_WINDOWEVENT_RESTORED, Kind::Shown},
               {SDL_WINDOWEVENT_HIDDEN, Kind::Hidden}, {SDL_WINDOWEVENT_SHOWN, Kind::Shown}};
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.sdl;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::vector<engine::render::WindowEvent> events = window_->pollEvents();
    ASSERT_EQ(events.size(), 1u) << int(c.sdl);
    EXPECT_EQ(events[0].kind, c.kind);
  }
}

}  // namespace
