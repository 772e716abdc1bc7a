#include "engine/render/game_loop.h"

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/audio.h"
#include "engine/data_dir_lock.h"
#include "engine/device.h"
#include "engine/quit_signal.h"
#include "engine/render/frame_clock.h"
#include "engine/render/frame_driver.h"
#include "engine/render/frame_target.h"
#include "engine/render/gl.h"
#include "engine/render/openal_backend.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/replay.h"

namespace engine::render {

namespace {

// Taken while the program starts (static initialisation), for the first-frame line.
const auto kProgramStart = std::chrono::steady_clock::now();

double msSinceStart() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count(); }

// How often a window in the background looks for being shown again, seconds.
constexpr double kHiddenPoll = 0.1;

float aspectOf(const WindowOptions& o, Runtime& rt) {
  if (o.gameAspect > 0) return o.gameAspect;
  Vec2 s = rt.screenSize();
  return s.x > 0 && s.y > 0 ? s.x / s.y : 9.0f / 16.0f;
}

void fail(Runtime& rt, const std::string& what) { rt.console().error(what); }

/// Puts the silent backend back and drops the vibration hook however the loop ends.
struct SessionGuard {
  Runtime& rt;
  bool audio = false;
  ~SessionGuard() {
    rt.device().setVibrationHook(nullptr);
    if (audio) rt.system<AudioSystem>().setBackend(nullptr);
  }
};

void drawFrame(Runtime& rt, Renderer& renderer, FrameTarget& target, const GameViewport& vp) {
  target.bind(vp.width, vp.height);
  renderer.render(rt, vp.width, vp.height);
  target.resolve();
}

bool softwareRenderer() {
  const std::string r = glRendererName();
  return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
         r.find("Software") != std::string::npos || r.find("SwiftShader") != std::string::npos;
}

}  // namespace

int frameSamples(const WindowOptions& o, bool interactive) {
  if (o.samples >= 0) return o.samples;
  return interactive && softwareRenderer() ? 0 : 4;
}

ShadowQuality frameShadows(const WindowOptions& o, bool interactive) {
  if (o.shadows >= 0) return o.shadows == 0 ? ShadowQuality::Cheap : ShadowQuality::Full;
  return interactive && softwareRenderer() ? ShadowQuality::Cheap : ShadowQuality::Full;
}

std::optional<FrameImage> captureFrame(Runtime& rt, const WindowOptions& options, std::string* error) {
  auto report = [&](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  Replay replay;
  if (!options.replayPath.empty()) {
    try {
      replay = Replay::load(options.replayPath);
    } catch (const ReplayError& e) {
      return report(e.what());
    }
  }
  WindowOptions hidden = options;
  hidden.hidden = true;
  hidden.vsync = false;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<FrameTarget> target;
  Renderer::prepareAhead();
  try {
    window = std::make_unique<Window>(hidden);
    renderer = std::make_unique<Renderer>(frameShadows(options, false));
    target = std::make_unique<FrameTarget>(frameSamples(options, false));
  } catch (const RenderError& e) {
    return report(e.what());
  }
  GameViewport vp = window->gameViewport(aspectOf(options, rt));
  rt.setScreenSize(Vec2(static_cast<float>(vp.width), static_cast<float>(vp.height)));
  // A scene loaded on the last step is shown once its first frame has run, as the window does.
  while (rt.time().unscaledTime + Runtime::kFrameSlack < options.screenshotAt || rt.sceneAwaitsFirstFrame()) {
    replay.apply(rt);
    if (!replay.failure().empty()) return report(replay.failure());
    rt.step(Runtime::kFixedDelta);
    if (rt.time().frame % 60 == 0) {
      for (const WindowEvent& e : window->pollEvents())  // also keeps the window system answered
        if (e.kind == WindowEvent::Kind::Quit) requestQuit(SIGTERM);
    }
    if (quitRequested()) return report("stopped before " + std::to_string(options.screenshotAt) + " s of game time");
  }
  drawFrame(rt, *renderer, *target, vp);
  FrameImage image{target->width(), target->height(), target->readPixels()};
  return image;
}

int runWindowed(Runtime& rt, const WindowOptions& options) {
  if (options.screenshotPath.empty()) return runGame(rt, options);
  if (!options.replayPath.empty()) {
    try {
      Replay::load(options.replayPath);
    } catch (const ReplayError& e) {
      fail(rt, e.what());
      return kRunBadReplay;
    }
  }
  std::string error;
  auto frame = captureFrame(rt, options, &error);
  if (!frame && quitRequested()) return quitExitCode();
  if (!frame) {
    fail(rt, error);
    return kRunNoWindow;
  }
  if (!writePng(options.screenshotPath, *frame)) {
    fail(rt, "cannot write the screenshot " + options.screenshotPath);
    return kRunCannotWrite;
  }
  std::printf("screenshot: %s (%dx%d at %.2f s)\n", options.screenshotPath.c_str(), frame->width, frame->height, rt.time().time);
  return kRunOk;
}

namespace {

/// An interactive run: the window, its renderer and what is kept from frame to frame. It lives on
/// the heap, since in a browser the frames run from the browser's callbacks after runGame's own
/// frame is gone.
class WindowSession {
 public:
  WindowSession(Runtime& rt, const WindowOptions& options, Replay replay) : rt_(rt), options_(options), replay_(std::move(replay)) {}
  ~WindowSession() {
    showToPage(nullptr, nullptr);
    if (framesDrawn_ > 1) {
      double span = window_->seconds() - firstFrameAt_;
      const double drawn = static_cast<double>(framesDrawn_);
      char line[240];
      std::snprintf(line, sizeof line, "window: %ld frames in %.2f s, one every %.1f ms; a frame's steps took %.2f ms and its drawing %.2f ms on average",
                    framesDrawn_ - 1, span, span * 1000.0 / static_cast<double>(framesDrawn_ - 1), stepsMs_ / drawn, drawMs_ / drawn);
      rt_.console().log(line);
    }
  }

  /// Why the replay broke off the run; empty while it plays.
  const std::string& replayFailure() const { return replay_.failure(); }

  /// Opens the sound device (after the first frame: see frame()).
  void openAudio() {
    audioOpened_ = true;
    if (auto device = OpenAlBackend::open(&rt_.console())) {
      rt_.system<AudioSystem>().setBackend(std::move(device));
      guard_.audio = true;
    }
  }

  /// Opens the window and the renderer; false (after a console error) when there is no window.
  bool open() {
    // The glyphs and sprites of the first frame are made on other threads while the window opens.
    Renderer::prepareAhead();
    start_.opening = msSinceStart();
    try {
      window_ = std::make_unique<Window>(options_);
      start_.window = msSinceStart();
      renderer_ = std::make_unique<Renderer>(frameShadows(options_, true));
      target_ = std::make_unique<FrameTarget>(frameSamples(options_, true));
      start_.renderer = msSinceStart();
    } catch (const RenderError& e) {
      fail(rt_, e.what());
      return false;
    }
    // On a software renderer, copying the whole frame to the window is the dearest part of a frame
    // that changed in a box: where the window can show a part of its back buffer without a swap,
    // it is shown only that way (a swap would leave the back buffer undefined). Not on a GPU, whose
    // swap keeps to the display's refresh.
    showsParts_ = window_->canShowParts() && softwareRenderer();
    // There the offscreen frame and its copy into the window cost the driver's threads a pass
    // each: a frame changed in a few boxes is drawn in the window itself when its depth is the
    // offscreen frame's (FrameTarget::bindWindow).
    drawsInWindow_ = showsParts_ && window_->depthBits() == 24;
    Window* w = window_.get();
    rt_.device().setVibrationHook([this, w] { shake_.start(w->seconds()); });
    aspect_ = aspectOf(options_, rt_);
    vp_ = window_->gameViewport(aspect_);
    rt_.setScreenSize(Vec2(static_cast<float>(vp_.width), static_cast<float>(vp_.height)));
    last_ = window_->seconds();
    showToPage(&rt_, [this](Vec2 screen) { return screenToWindow(screen, window_->windowSize(), window_->drawableSize(), vp_); });
    return true;
  }

  /// One pass of the loop; false once the game should stop.
  bool frame() {
    // The sound device opens in the pass after the first frame is on screen, and in a browser
    // (where a page sounds only after the player's first press) in the pass after that press: a
    // browser's sound context costs some 50 ms of the page's time, which the first frame and the
    // page's start-up no longer wait for. What played until then carries on from where it was
    // (AudioSystem::setBackend). A hidden window waits until it shows.
    if (framesDrawn_ > 0 && !audioOpened_ && !hidden_ && (pressed_ || !Window::soundWaitsForInput())) openAudio();
    Window& window = *window_;
    bool quit = quitRequested();
    if (DataDirLock::forwardRequested()) window.raise();
    for (const WindowEvent& e : window.pollEvents()) {
      if (e.kind == WindowEvent::Kind::Quit) quit = true;
      if (e.kind == WindowEvent::Kind::Hidden || e.kind == WindowEvent::Kind::Shown) {
        // In the background the game sleeps as a phone app does: no steps, no drawing, its sounds
        // held; shown again it carries on from where it was (the time away is not caught up).
        hidden_ = e.kind == WindowEvent::Kind::Hidden;
        rt_.system<AudioSystem>().setSuspended(hidden_);
        held_ = false;
        redraw_ = true;
        last_ = window.seconds();
        continue;
      }
      if (e.kind == WindowEvent::Kind::Resized) {
        redraw_ = true;
        vp_ = window.gameViewport(aspect_);
        rt_.setScreenSize(Vec2(static_cast<float>(vp_.width), static_cast<float>(vp_.height)));
        continue;
      }
      if (e.kind == WindowEvent::Kind::Quit) continue;
      if (e.kind == WindowEvent::Kind::Exposed) {
        redraw_ = true;
        continue;
      }
      if (e.kind == WindowEvent::Kind::Key || e.kind == WindowEvent::Kind::PointerDown) pressed_ = true;
      if (e.kind == WindowEvent::Kind::Key) {
        if (!focus_) focus_ = std::make_unique<KeyboardFocus>(rt_);
        focus_->key(e.key);
        redraw_ = true;
        continue;
      }
      Vec2 screen;
      bool inside = windowToScreen(e.position, window.windowSize(), window.drawableSize(), vp_, screen);
      if (e.kind == WindowEvent::Kind::Wheel) {
        if (inside) rt_.input().queue({PointerEvent::Kind::Scroll, screen, e.wheel});
      } else if (e.kind == WindowEvent::Kind::PointerDown) {
        if (!inside) continue;
        held_ = true;
        rt_.input().queue({PointerEvent::Kind::Down, screen});
      } else if (e.kind == WindowEvent::Kind::PointerUp || e.kind == WindowEvent::Kind::PointerCancel) {
        if (!held_) continue;
        held_ = false;
        rt_.input().queue({e.kind == WindowEvent::Kind::PointerUp ? PointerEvent::Kind::Up : PointerEvent::Kind::Cancel, screen});
      } else if (held_ || inside) {
        rt_.input().queue({PointerEvent::Kind::Move, screen});
      }
    }
    if (quit) return false;
    if (hidden_) {
      Window::wait(kHiddenPoll);
      last_ = window.seconds();
      return true;
    }

    double now = window.seconds();
    int steps = options_.stepEveryFrame ? 1 : clock_.advance(now - last_);
    last_ = now;
    // The first frame is drawn as soon as it can be: the first scene's first step runs at once
    // rather than a step of the clock after the window opened.
    if (framesDrawn_ == 0 && steps == 0 && rt_.sceneAwaitsFirstFrame()) steps = 1;
    const auto stepsFrom = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
      replay_.apply(rt_);
      if (!replay_.failure().empty()) return false;  // runGame reports it
      rt_.step(Runtime::kFixedDelta);
    }
    const auto drawFrom = std::chrono::steady_clock::now();
    if (options_.quitAt > 0 && rt_.time().unscaledTime + Runtime::kFrameSlack >= options_.quitAt) return false;
    // A scene that came in since the last step is drawn once its first frame has set it up (a level
    // before that shows an empty lot); the frame on screen stays until then.
    if (rt_.sceneAwaitsFirstFrame()) {
      Window::wait(Runtime::kFixedDelta - clock_.leftover());
      return true;
    }
    // Nothing was stepped since the last frame (a fast machine without vsync): wait for the next step.
    const Vec2 offset = shake_.offset(now, static_cast<float>(vp_.height));
    if (steps == 0 && !redraw_ && offset == shownOffset_) {
      Window::wait(Runtime::kFixedDelta - clock_.leftover());
      return true;
    }
    // Only what changed on screen is drawn again, and nothing when nothing did: a screen at rest
    // costs its steps alone; ambient motion alone is drawn at most 30 times a second (DrawPacer).
    const FrameChange change = renderer_->prepare(rt_, vp_.width, vp_.height);
    const bool whole = redraw_ || change.whole;
    PixelArea area;
    const bool due = pacer_.due(change, rt_.time().unscaledTime, redraw_, area);
    if (!due && offset == shownOffset_) {
      Window::wait(Runtime::kFixedDelta - clock_.leftover());
      return true;
    }
    redraw_ = false;

    const Vec2 drawable = window.drawableSize();
    const int x = vp_.x + static_cast<int>(offset.x), y = vp_.y + static_cast<int>(offset.y);
    const int windowWidth = static_cast<int>(drawable.x), windowHeight = static_cast<int>(drawable.y);
    // Where the window keeps its picture (a page's canvas; a window shown by copies, see open()),
    // a frame drawn over a few boxes is copied into it in those alone, and shown so; on a window
    // shown by copies that the frame fills, those boxes are drawn straight into it.
    const bool part = !whole && (Window::keepsPicture() || showsParts_);
    PixelArea copied;  // what reached the window, where it is shown by parts
    if (part && drawsInWindow_ && !area.empty() && target_->bindWindow(x, y, windowWidth, windowHeight, vp_.width, vp_.height)) {
      renderer_->draw(area);
      copied = area;
      offscreenBehind_ = true;
    } else {
      // The offscreen frame behind the window's is drawn whole, and copied so.
      const bool full = whole || offscreenBehind_;
      target_->bind(vp_.width, vp_.height);
      if (full)
        renderer_->draw();
      else if (!area.empty())
        renderer_->draw(area);
      target_->resolve();
      const std::vector<PixelBox> blitted = target_->blitToWindow(x, y, windowWidth, windowHeight, part && !offscreenBehind_ ? &area : nullptr);
      if (showsParts_)
        for (const PixelBox& b : blitted) copied.add(b);
      offscreenBehind_ = false;
    }
    if (showsParts_) {
      const PixelArea shown = copied.joined(Window::kShowSlack);
      for (const PixelBox& b : shown.boxes()) window.showPart(b);
    } else {
      window.swap();
    }
    shownOffset_ = offset;
    const auto drawTo = std::chrono::steady_clock::now();
    const double stepsMs = std::chrono::duration<double, std::milli>(drawFrom - stepsFrom).count();
    const double drawMs = std::chrono::duration<double, std::milli>(drawTo - drawFrom).count();
    stepsMs_ += stepsMs;
    drawMs_ += drawMs;
    noteFrameCost(steps, stepsMs, drawMs);
    ++framesDrawn_;
    if (framesDrawn_ == 1) {
      firstFrameAt_ = window.seconds();
      const double shown = msSinceStart();
      rt_.console().log("window: first frame " + std::to_string(std::lround(shown)) + " ms after start, " +
                        std::to_string(static_cast<int>(window.seconds() * 1000)) + " ms after the window opened (" + window.driver() +
                        ", " + glRendererName() + ")");
      // Where that time went, for whoever makes the start faster.
      const double stepped = start_.renderer + std::chrono::duration<double, std::milli>(drawFrom - stepsFrom).count();
      char line[240];
      std::snprintf(line, sizeof line,
                    "window: the first frame's %ld ms: %.0f to the window (stores, the first scene), %.0f opening it, %.0f the "
                    "renderer, %.0f its steps, %.0f drawing it, %.0f between",
                    std::lround(shown), start_.opening, start_.window - start_.opening, start_.renderer - start_.window,
                    std::chrono::duration<double, std::milli>(drawFrom - stepsFrom).count(), drawMs,
                    shown - stepped - drawMs);
      rt_.console().log(line);
    }
    return true;
  }

 private:
  Runtime& rt_;
  WindowOptions options_;
  Replay replay_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<FrameTarget> target_;
  SessionGuard guard_{rt_};
  std::unique_ptr<KeyboardFocus> focus_;  // made at the first key that moves it
  ViewShake shake_;
  float aspect_ = 0;
  GameViewport vp_;
  FixedStepClock clock_;
  double last_ = 0;
  bool held_ = false;
  bool redraw_ = true;
  bool showsParts_ = false;  // the window is shown by copies of parts of its back buffer, never swapped
  bool drawsInWindow_ = false;   // and a frame changed in boxes may be drawn straight into it
  bool offscreenBehind_ = false;  // the window holds boxes drawn since the offscreen frame was
  bool hidden_ = false;
  Vec2 shownOffset_{0};  // the view shake's offset in the frame on screen
  DrawPacer pacer_;
  long framesDrawn_ = 0;
  bool audioOpened_ = false;
  bool pressed_ = false;  // a press or a key has come since the window opened
  double firstFrameAt_ = 0;
  // Milliseconds after start at which the window began opening, was open, had its renderer.
  struct {
    double opening = 0, window = 0, renderer = 0;
  } start_;
  // Time spent in the drawn frames' steps and drawing, in milliseconds.
  double stepsMs_ = 0;
  double drawMs_ = 0;
};

}  // namespace

int runGame(Runtime& rt, const WindowOptions& options) {
  Replay replay;
  if (!options.replayPath.empty()) {
    try {
      replay = Replay::load(options.replayPath);
    } catch (const ReplayError& e) {
      fail(rt, e.what());
      return kRunBadReplay;
    }
  }
  auto session = std::make_unique<WindowSession>(rt, options, std::move(replay));
  if (!session->open()) return kRunNoWindow;
  std::shared_ptr<WindowSession> owned(std::move(session));
  runFrames([owned] { return owned->frame(); });
  if (!owned->replayFailure().empty()) {
    fail(rt, owned->replayFailure());
    return kRunBadReplay;
  }
  return quitRequested() ? quitExitCode() : kRunOk;
}

}  // namespace engine::render
