#pragma once
// Running the game in a window: what app/main.cpp calls.
//
//   engine::render::WindowOptions w;          // window.h: size, fullscreen, screenshot, replay
//   return engine::render::runWindowed(runtime, w);
//
// The simulation always advances in fixed steps of Runtime::kFixedDelta, so a windowed run and a
// headless run of the same input are the same frame by frame.
#include <optional>
#include <string>

#include "engine/render/image_file.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime.h"

namespace engine::render {

/// Exit codes of the functions below.
enum RunResult : int { kRunOk = 0, kRunNoWindow = 3, kRunBadReplay = 4, kRunCannotWrite = 5 };

/// Screenshot mode when options.screenshotPath is set (captureFrame, then the PNG is written),
/// otherwise the interactive loop (runGame). Errors are written to stderr and the console.
int runWindowed(Runtime& rt, const WindowOptions& options);

/// The interactive loop until the window closes, Escape, or options.quitAt of simulated time.
/// Each frame: window events become pointer events (window points mapped through the letterbox
/// to the runtime's screen; a press in a bar is ignored, a release anywhere ends a press), the
/// real time since the last frame (gaps cut to FixedStepClock::kMaxGap) becomes fixed steps with
/// the replay applied before each, then one frame is drawn. The runtime's screen size is the
/// game's rectangle in drawable pixels, updated on resize. Sound goes to OpenAL while it runs
/// (the silent backend is put back at the end); each vibration shakes the view briefly.
int runGame(Runtime& rt, const WindowOptions& options);

/// The multisampling of the frames a run draws: options.samples when set, else none for an
/// interactive window on a software renderer (llvmpipe, SwiftShader) and 4 otherwise. Asks the
/// current GL context.
int frameSamples(const WindowOptions& options, bool interactive);

/// The shadow quality of the frames a run draws, as frameSamples decides multisampling: options.shadows
/// when set, else cheap for an interactive window on a software renderer and full otherwise.
ShadowQuality frameShadows(const WindowOptions& options, bool interactive);

/// Runs fixed steps (with options.replayPath applied) until options.screenshotAt seconds of
/// simulated time, without waiting for real time, in a hidden window of options.width x
/// options.height, and returns the frame drawn then. nullopt, with the reason in `error`, when no
/// window or GL context can be made or the replay cannot be read.
std::optional<FrameImage> captureFrame(Runtime& rt, const WindowOptions& options, std::string* error = nullptr);

}  // namespace engine::render
