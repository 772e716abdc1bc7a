// The game window in a browser: the page's canvas (#canvas) with a WebGL2 context. The canvas
// fills the page; its drawing buffer follows its size on the page times the device pixel ratio.
// Mouse and the first finger of a touch screen make pointer events; a tab in the background hides
// the window; the browser never quits.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"

namespace engine::render {

namespace {

constexpr const char* kCanvas = "#canvas";

// Past 3 device pixels to a page pixel a phone's screen shows no more detail, and each step costs
// the square in memory and fill.
constexpr double kMaxPixelRatio = 3.0;

EM_JS(double, pixelRatio, (), { return window.devicePixelRatio || 1; });

// The largest side the game's frames can have: the card's texture, renderbuffer and viewport
// limits (the frames are drawn offscreen first). They hold for the context's life: asked once.
EM_JS(int, largestSide, (), {
  var gl = GLctx;
  if (!gl) return 4096;
  var dims = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
  return Math.min(gl.getParameter(gl.MAX_TEXTURE_SIZE), gl.getParameter(gl.MAX_RENDERBUFFER_SIZE), dims[0], dims[1]);
});

// Where the canvas's top-left corner is on the page, in page pixels.
EM_JS(void, canvasCorner, (double* left, double* top), {
  var r = Module['canvas'].getBoundingClientRect();
  HEAPF64[left >> 3] = r.left;
  HEAPF64[top >> 3] = r.top;
});

// The drawing buffer the browser gave: past its own limit it gives a smaller one than asked.
EM_JS(void, drawingBuffer, (int* w, int* h), {
  var gl = GLctx;
  HEAP32[w >> 2] = gl ? gl.drawingBufferWidth : 0;
  HEAP32[h >> 2] = gl ? gl.drawingBufferHeight : 0;
});

// The page learns that the first frame is on screen (load timing, the browser test).
EM_JS(void, announceFirstFrame, (), {
  if (!Module['firstFrameAt']) Module['firstFrameAt'] = performance.now();
  if (Module['onFirstFrame']) Module['onFirstFrame']();
});

void* lookupGl(const char* name) { return emscripten_webgl_get_proc_address(name); }

}  // namespace

struct Window::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::vector<WindowEvent> events;
  long finger = 0;
  bool fingerDown = false;
  bool mouseDown = false;
  bool presented = false;
  double start = 0;
  int width = 0, height = 0;  // drawing buffer, pixels
  int askedWidth = 0, askedHeight = 0;  // before the browser's own limit
  double cssWidth = 0, cssHeight = 0;
  int largest = 0;  // largestSide() of the context

  /// Matches the drawing buffer to the canvas's size on the page (at a capped pixel ratio, and
  /// within what the browser and the card can draw); true when it changed.
  bool fit() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    cssWidth = std::max(w, 1.0);
    cssHeight = std::max(h, 1.0);
    double ratio = std::clamp(pixelRatio(), 0.5, kMaxPixelRatio);
    if (largest == 0) largest = std::max(256, largestSide());
    const double side = static_cast<double>(largest);
    ratio = std::min(ratio, std::min(side / cssWidth, side / cssHeight));
    int pw = std::max(1, static_cast<int>(std::floor(cssWidth * ratio)));
    int ph = std::max(1, static_cast<int>(std::floor(cssHeight * ratio)));
    if (pw == askedWidth && ph == askedHeight) return false;
    askedWidth = pw;
    askedHeight = ph;
    emscripten_set_canvas_element_size(kCanvas, pw, ph);
    int gw = 0, gh = 0;
    drawingBuffer(&gw, &gh);
    if (gw > 0 && gh > 0 && (gw < pw || gh < ph)) {
      // Shrunk by the browser: the same shape, inside what it gave.
      const double scale = std::min(static_cast<double>(gw) / pw, static_cast<double>(gh) / ph);
      pw = std::max(1, static_cast<int>(std::floor(pw * scale)));
      ph = std::max(1, static_cast<int>(std::floor(ph * scale)));
      emscripten_set_canvas_element_size(kCanvas, pw, ph);
    }
    if (pw == width && ph == height) return false;
    width = pw;
    height = ph;
    return true;
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<Impl*>(user);
    // The release is heard on the whole document (a press may end off the canvas), so points are
    // taken from the page's corner, less where the canvas sits (inside the safe area).
    double left = 0, top = 0;
    canvasCorner(&left, &top);
    Vec2 p(static_cast<float>(e->clientX - left), static_cast<float>(e->clientY - top));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button != 0) return EM_FALSE;
      self->mouseDown = true;
      self->events.push_back({WindowEvent::Kind::PointerDown, p});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      if (e->button != 0 || !self->mouseDown) return EM_FALSE;
      self->mouseDown = false;
      self->events.push_back({WindowEvent::Kind::PointerUp, p});
    } else {
      self->events.push_back({WindowEvent::Kind::PointerMove, p});
    }
    return EM_TRUE;
  }

  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* self = static_cast<Impl*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      Vec2 p(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (self->fingerDown) continue;
        self->fingerDown = true;
        self->finger = t.identifier;
        self->events.push_back({WindowEvent::Kind::PointerDown, p});
      } else if (self->fingerDown && t.identifier == self->finger) {
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          self->events.push_back({WindowEvent::Kind::PointerMove, p});
        } else {
          // A cancelled touch (the browser or the system took it) is no tap.
          self->fingerDown = false;
          self->events.push_back({type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? WindowEvent::Kind::PointerCancel : WindowEvent::Kind::PointerUp, p});
        }
      }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events on the game
  }

  // Wheel notches, positive away from the user (the page's deltaY grows towards the user): about
  // 100 pixels, 3 lines or one page a notch.
  static EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* user) {
    double perNotch = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    WindowEvent w{WindowEvent::Kind::Wheel,
                  Vec2(static_cast<float>(e->mouse.targetX), static_cast<float>(e->mouse.targetY))};
    w.wheel = static_cast<float>(-e->deltaY / perNotch);
    static_cast<Impl*>(user)->events.push_back(w);
    return EM_TRUE;  // the page itself does not scroll
  }

  // The browser can take the page's graphics back (a phone short of memory, a driver reset). The
  // renderer does not rebuild what it had on the card, so the page says to reload; saved progress
  // is already in the browser's storage.
  static EM_BOOL onContextLost(int, const void*, void*) {
    Window::showMessage("The game's picture was lost", "the browser took its graphics back. Reload the page to go on; your progress is kept");
    return EM_FALSE;
  }

  // A tab in the background: the game sleeps as it does when its window is minimised.
  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<Impl*>(user)->events.push_back({e->hidden ? WindowEvent::Kind::Hidden : WindowEvent::Kind::Shown});
    return EM_FALSE;
  }

  // Tab and Shift+Tab move through the game's buttons, Enter and Space press the one chosen; the
  // canvas keeps the keys it uses (no scrolling, no focus leaving mid-screen).
  static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    WindowEvent k{WindowEvent::Kind::Key};
    const std::string key = e->key;
    if (key == "Tab") {
      k.key = e->shiftKey ? FocusKey::Previous : FocusKey::Next;
    } else if (key == "Enter" || key == " ") {
      k.key = FocusKey::Press;
    } else {
      return EM_FALSE;
    }
    if (e->repeat) return EM_TRUE;
    static_cast<Impl*>(user)->events.push_back(k);
    return EM_TRUE;
  }

  static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
    static_cast<Impl*>(user)->events.push_back({WindowEvent::Kind::Resized});
    return EM_FALSE;
  }
};

Window::Window(const WindowOptions&) : impl_(std::make_unique<Impl>()) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;  // frames are drawn offscreen; the canvas only shows them
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  // The canvas keeps what was copied into it, so a frame that changed in part copies only that
  // part (keepsPicture): under a software WebGL each copied pixel costs the browser's GPU process.
  attrs.preserveDrawingBuffer = EM_TRUE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
  impl_->context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (impl_->context <= 0) throw RenderError("cannot make a WebGL2 context on the page's canvas");
  emscripten_webgl_make_context_current(impl_->context);
  emscripten_webgl_enable_extension(impl_->context, "WEBGL_debug_renderer_info");
  if (const char* missing = gl::loadGl(lookupGl)) {
    emscripten_webgl_destroy_context(impl_->context);
    throw RenderError(std::string("WebGL2 function missing: ") + missing);
  }
  impl_->fit();
  Impl* self = impl_.get();
  emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, Impl::onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, Impl::onMouse);
  emscripten_set_mousemove_callback(kCanvas, self, EM_TRUE, Impl::onMouse);
  emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
  emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
  emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, Impl::onResize);
  emscripten_set_visibilitychange_callback(self, EM_FALSE, Impl::onVisibility);
  emscripten_set_wheel_callback(kCanvas, self, EM_TRUE, Impl::onWheel);
  emscripten_set_keydown_callback(kCanvas, self, EM_TRUE, Impl::onKey);
  emscripten_set_webglcontextlost_callback(kCanvas, self, EM_FALSE, Impl::onContextLost);
  impl_->start = emscripten_get_now();
}

Window::~Window() {
  emscripten_html5_remove_all_event_listeners();
  emscripten_webgl_destroy_context(impl_->context);
}

Vec2 Window::windowSize() const { return {static_cast<float>(impl_->cssWidth), static_cast<float>(impl_->cssHeight)}; }

Vec2 Window::drawableSize() const { return {static_cast<float>(impl_->width), static_cast<float>(impl_->height)}; }

GameViewport Window::gameViewport(float gameAspect) const { return letterbox(impl_->width, impl_->height, gameAspect); }

std::vector<WindowEvent> Window::pollEvents() {
  // A change of the page's zoom or layout resizes the canvas without a window resize.
  if (impl_->fit()) impl_->events.push_back({WindowEvent::Kind::Resized});
  std::vector<WindowEvent> out;
  out.swap(impl_->events);
  for (const WindowEvent& e : out)
    if (e.kind == WindowEvent::Kind::Resized) impl_->fit();
  return out;
}

// A canvas shows the whole frame each time.
bool Window::canShowParts() const { return false; }
void Window::showPart(const PixelBox&) {}
int Window::depthBits() const { return 0; }

void Window::swap() {
  // The browser shows the canvas when the frame's callback returns.
  if (!impl_->presented) {
    impl_->presented = true;
    announceFirstFrame();
  }
}

double Window::seconds() const { return (emscripten_get_now() - impl_->start) / 1000.0; }

void Window::wait(double) {}

std::string Window::driver() const { return "browser"; }

// A page cannot bring its own tab to the front; the browser decides that.
void Window::raise() {}

// The page's status line, over the canvas (the loader keeps it hidden once a frame is shown), with
// a button to load the page again.
EM_JS(void, pageMessage, (const char* title, const char* text), {
  var message = UTF8ToString(title) + ': ' + UTF8ToString(text);
  if (window.vexlotStatus) {
    window.vexlotStatus(message, {held : true, force : true, retry : true});
    return;
  }
  var box = document.getElementById('status');
  if (!box) return;
  box.textContent = message;
  box.dataset.held = '1';
  box.hidden = false;
});

bool Window::soundWaitsForInput() { return true; }

bool Window::keepsPicture() { return true; }

bool Window::showMessage(const std::string& title, const std::string& text) {
  pageMessage(title.c_str(), text.c_str());
  return true;
}

bool displayAvailable() { return true; }

std::string glRendererName() {
  constexpr gl::GLenum kUnmaskedRenderer = 0x9246;  // WEBGL_debug_renderer_info
  const auto* unmasked = reinterpret_cast<const char*>(gl::getString(kUnmaskedRenderer));
  if (unmasked && *unmasked) return unmasked;
  const auto* name = reinterpret_cast<const char*>(gl::getString(gl::kRenderer));
  return name ? name : "";
}

// GLSL ES 3.00 has no default float precision in fragment shaders, nor any for shadow samplers.
const char* shaderPreamble() {
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}

}  // namespace engine::render
