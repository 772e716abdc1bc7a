#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, portrait 540 x 960 by default,
// resizable, high-DPI aware, vsync on. SDL stays inside window.cpp. In a browser the page's
// canvas with a WebGL2 context (window_web.cpp) takes its place behind the same interface.
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/frame_change.h"
#include "engine/ui/keyboard_focus.h"
#include "engine/render/letterbox.h"

namespace engine::render {

struct WindowOptions {
  int width = 540;  ///< window size in window units (pixels on a normal display)
  int height = 960;
  bool fullscreen = false;
  /// No visible window (screenshots and tests); drawing still works.
  bool hidden = false;
  bool vsync = true;
  std::string title = "Vexlot";
  /// Multisampling of the game image; 0 or 1: none. Negative: automatic, 4 except in an
  /// interactive window on a software renderer (llvmpipe), where it would cost a third of the
  /// frame time and a third of the start-up time; screenshots always get 4.
  int samples = -1;
  /// The shadow's quality: 1 full (a 1024 map read with four filtered taps), 0 cheap (a 512 map,
  /// one filtered tap: about a third of a drawn frame less on a software renderer, a slightly
  /// blurrier edge). Negative: automatic, cheap in an interactive window on a software renderer,
  /// full otherwise; screenshots always get the full one.
  int shadows = -1;
  /// Game width / height kept by letterboxing; 0: the runtime's screen aspect at start.
  float gameAspect = 0;
  /// Screenshot mode: run to screenshotAt seconds of simulated time as fast as possible, write
  /// that frame as a PNG here and return.
  std::string screenshotPath;
  double screenshotAt = 0;
  /// A replay file (see engine/replay.h) played while running.
  std::string replayPath;
  /// Stop after this many seconds of simulated time; 0: run until closed.
  double quitAt = 0;
};

/// One thing that happened to the window, in window units (origin top-left).
struct WindowEvent {
  /// Hidden: minimized or hidden; Shown: back on screen.
  /// Wheel: the mouse wheel turned by `wheel` notches (positive away from the user) at `position`.
  /// PointerCancel: the press ended without a release (a page's touch the browser took over).
  /// Exposed: the window system lost what the window showed (it was covered) and wants it again.
  enum class Kind { Quit, Resized, PointerDown, PointerUp, PointerMove, PointerCancel, Hidden, Shown, Wheel, Key, Exposed } kind;
  Vec2 position{0, 0};
  float wheel = 0;
  FocusKey key = FocusKey::Next;  // Key: Tab, Shift+Tab, Enter or Space
};

/// The name of the renderer behind the current GL context ("llvmpipe (LLVM 15.0.6, 256 bits)",
/// say). A page's WebGL calls itself "WebKit WebGL"; there the browser's own renderer is named
/// where the browser tells it (its renderer-info extension), else that.
std::string glRendererName();

/// Whether a window can be shown here (a display on the desktop; always in a browser).
bool displayAvailable();

class Window {
 public:
  /// Opens the window and its context and loads the GL functions. Throws RenderError when there
  /// is no display or no OpenGL 3.3 core.
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Window size in window units and drawable size in pixels (larger on high-DPI displays).
  Vec2 windowSize() const;
  Vec2 drawableSize() const;
  /// The game's rectangle in the drawable, for the game aspect.
  GameViewport gameViewport(float gameAspect) const;

  /// The events since the last call. Mouse and the first finger of a touch screen both make
  /// pointer events; Escape and closing the window make Quit.
  std::vector<WindowEvent> pollEvents();
  void swap();
  /// Whether the window can show a part of its back buffer without swapping (an X11 window with
  /// GLX_MESA_copy_sub_buffer): a window shown only that way keeps its back buffer from frame to
  /// frame, so a frame changed in a few boxes is copied to the window and shown in those alone.
  bool canShowParts() const;
  /// Shows that box of the back buffer (drawable pixels, origin bottom-left); the back buffer is
  /// left as it is. Nothing where canShowParts() is false.
  void showPart(const PixelBox& box);
  /// Bits of depth of the window's own framebuffer: 24 where a frame can be drawn straight into
  /// it as into the offscreen one (FrameTarget::bindWindow), else 0.
  int depthBits() const;
  /// Each box shown costs the driver's wait for the frame and a round trip to the X server, about
  /// what the server's copy of this many pixels does: boxes whose joint box holds no more pixels
  /// than that besides theirs are shown as one (PixelArea::joined).
  static constexpr long long kShowSlack = 1 << 16;
  /// Seconds since the window opened, from a monotonic clock.
  double seconds() const;
  /// Sleeps about that long (pacing when the driver has no vsync).
  static void wait(double seconds);
  /// The SDL video driver in use ("x11", "offscreen", ...).
  std::string driver() const;
  /// Brings the window to the front (restoring it when minimised).
  void raise();

  /// A message box with one OK button, for when the game cannot start. False when none can be
  /// shown (no display).
  static bool showMessage(const std::string& title, const std::string& text);
  /// True where nothing can sound before the player's first press or key (a browser holds a
  /// page's sound until then): the game opens its sound device at that input, not before.
  static bool soundWaitsForInput();
  /// True where the window's framebuffer keeps its pixels from one frame shown to the next (the
  /// page's canvas), so a frame that changed in part copies only that part into it; false where
  /// the buffer is undefined after a swap (a desktop window).
  static bool keepsPicture();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
