/*
 * Opens an SDL window with an OpenGL 3.3 core context, turns SDL's event queue into WindowEvents
 * and shows finished frames, whole by a swap or in parts through a GLX extension. The
 * constructor's order matters: driver hint, SDL video, GL attributes, window, context, GL
 * functions, then the lookups that need a current context. A step that fails there undoes the
 * earlier ones before it throws. Later calls use the handles kept in Impl, where pollEvents also
 * remembers from call to call which finger is the pointer.
 */
#include "engine/render/window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/shader.h"

namespace engine::render {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // GLX_MESA_copy_sub_buffer on an X11 window: a part of the back buffer copied to the screen.
  void (*copySubBuffer)(void* display, unsigned long drawable, int x, int y, int width, int height) = nullptr;
  void* display = nullptr;
  unsigned long drawable = 0;
  // Meaningful only while fingerDown is true.
  SDL_FingerID finger = 0;
  bool fingerDown = false;
  // Performance counter reading taken at the end of the constructor; seconds() counts from it.
  Uint64 start = 0;
};

namespace {

void* lookupGl(const char* name) { return SDL_GL_GetProcAddress(name); }

/// SDL's "dummy" driver cannot make GL contexts; for it, and when no driver is named and there
/// is no display, use the offscreen (EGL) driver.
void chooseDriver() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) || (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
  // An empty variable counts as unset. With "x11" named nothing changes, even without a display;
  // with nothing named and no display the hint is set. It needs override priority because a weaker
  // hint gives way to the environment variable, so "dummy" would stay in force.
  if ((named && std::strcmp(named, "dummy") == 0) || ((!named || !*named) && !display))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
}

/// Keeps the graphics driver libraries loaded until the process ends. SDL unloads them with the
/// last window; allocations they never free would then be reported by leak checkers against an
/// unknown module, where the driver suppressions cannot name them.
void pinDriverLibraries() {
  std::vector<std::string> paths;
  // The callback only collects paths, and returning 0 keeps the walk going to the next module.
  // Opening them waits until the walk is over, so that dlopen does not run inside the loader's own
  // iteration.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        std::string path = info->dlpi_name ? info->dlpi_name : "";
        for (const char* part : {"dri", "EGL", "GLX", "libGL", "glapi", "LLVM", "gbm"}) {
          if (path.find(part) != std::string::npos) {
            static_cast<std::vector<std::string>*>(out)->push_back(path);
            break;
          }
        }
        return 0;
      },
      &paths);
  // RTLD_NOLOAD finds only what is already loaded, so a path that matched by chance brings in
  // nothing new. RTLD_NODELETE then marks that module to stay mapped however often it is closed
  // later.
  for (const std::string& p : paths) dlopen(p.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);

/// Looks up GLX_MESA_copy_sub_buffer for the current context of an X11 window (none elsewhere).
void findCopySubBuffer(CopySubBuffer& out, void*& outDisplay, unsigned long& outDrawable) {
  const char* video = SDL_GetCurrentVideoDriver();
  // Returning early leaves the outputs as they were, null from Impl, and a null function pointer
  // is what canShowParts() and showPart() test for.
  if (!video || std::strcmp(video, "x11") != 0) return;
  using CurrentDisplay = void* (*)();
  using CurrentDrawable = unsigned long (*)();
  using Extensions = const char* (*)(void* display, int screen);
  auto display = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  auto drawable = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!display || !drawable || !extensions || !copy || !display()) return;
  // GLX may hand out a non-null address for a function the display does not support, so the
  // pointer alone proves nothing and the extension list decides.
  const char* list = extensions(display(), 0);
  if (!list) return;
  // A whole word of the list (GLX_MESA_copy_sub_buffer_ext would not do).
  const std::string words = std::string(" ") + list + " ";
  if (words.find(" GLX_MESA_copy_sub_buffer ") == std::string::npos) return;
  outDisplay = display();
  outDrawable = drawable();
  out = copy;
}

}  // namespace

Window::Window(const WindowOptions& o) : impl_(std::make_unique<Impl>()) {
  chooseDriver();
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw RenderError(std::string("cannot start video: ") + SDL_GetError());
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Frames are drawn offscreen and shown in the window; on a window shown by copies of its parts,
  // a frame changed in a few boxes is drawn straight into it, with depth as offscreen (24 bits;
  // llvmpipe gives 24 with 8 of stencil, 32 without).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                                   std::max(o.height, 1), flags);
  if (!impl_->window) {
    // Copied before the cleanup, whose own SDL calls could replace the error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw RenderError("cannot open a window: " + why);
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw RenderError("cannot make an OpenGL 3.3 core context: " + why);
  }
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  // Runs with the context already current. A non-null result names the function that was not
  // found; the destructor does not run for a constructor that throws, so the context, window and
  // subsystems are released here.
  if (const char* missing = gl::loadGl(lookupGl)) {
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw RenderError(std::string("OpenGL function missing: ") + missing);
  }
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  // Asks GLX for the current display and drawable, so it has to follow SDL_GL_MakeCurrent.
  findCopySubBuffer(impl_->copySubBuffer, impl_->display, impl_->drawable);
  // Only now, with a context made, are the driver's libraries loaded and there to be found.
  pinDriverLibraries();
  impl_->start = SDL_GetPerformanceCounter();
}

// Releases in the reverse order of creation: the context belongs to the window, and the window to
// the video subsystem.
Window::~Window() {
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  // Without a usable pixel size, one window unit is taken as one pixel.
  if (w <= 0 || h <= 0) return windowSize();
  return {static_cast<float>(w), static_cast<float>(h)};
}

GameViewport Window::gameViewport(float gameAspect) const {
  Vec2 d = drawableSize();
  return letterbox(static_cast<int>(d.x), static_cast<int>(d.y), gameAspect);
}

std::vector<WindowEvent> Window::pollEvents() {
  std::vector<WindowEvent> out;
  SDL_Event e;
  // Scales the normalised touch positions below: in a 540 x 960 window a touch at (0.5, 0.25)
  // becomes (270, 240). Read once, so one call uses the same size for all its touches.
  Vec2 size = windowSize();
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.push_back({WindowEvent::Kind::Quit});
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE) out.push_back({WindowEvent::Kind::Quit});
        WindowEvent k{WindowEvent::Kind::Key};
        if (key == SDLK_TAB) {
          k.key = (e.key.keysym.mod & KMOD_SHIFT) ? FocusKey::Previous : FocusKey::Next;
          out.push_back(k);
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
          k.key = FocusKey::Press;
          out.push_back(k);
        }
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) out.push_back({WindowEvent::Kind::Resized});
        // Minimising and hiding each give a Hidden, so a receiver must bear two in a row; the same
        // goes for Shown below.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
          out.push_back({WindowEvent::Kind::Hidden});
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
          out.push_back({WindowEvent::Kind::Shown});
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) out.push_back({WindowEvent::Kind::Exposed});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events made up from touches are dropped, as the finger cases already report those.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp,
                       Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
        break;
      case SDL_MOUSEWHEEL: {
        // A purely sideways turn has y 0 and gives no event.
        if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) break;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // With flipped ("natural") scrolling SDL reports the opposite sign, so -1 flipped becomes
        // 1 notch away from the user.
        const float notches = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        out.push_back({WindowEvent::Kind::Wheel, Vec2(static_cast<float>(x), static_cast<float>(y)), notches});
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        out.push_back({WindowEvent::Kind::PointerMove, Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Only the first finger down is the pointer; touch positions come normalised 0..1.
        Vec2 p(e.tfinger.x * size.x, e.tfinger.y * size.y);
        // With finger A down, a second finger B matches neither branch, so its moves and release
        // are ignored. If A lifts first, B still does not take over: the next pointer press needs
        // a new finger down.
        if (e.type == SDL_FINGERDOWN && !impl_->fingerDown) {
          impl_->fingerDown = true;
          impl_->finger = e.tfinger.fingerId;
          out.push_back({WindowEvent::Kind::PointerDown, p});
        } else if (impl_->fingerDown && e.tfinger.fingerId == impl_->finger) {
          if (e.type == SDL_FINGERUP) {
            impl_->fingerDown = false;
            out.push_back({WindowEvent::Kind::PointerUp, p});
          } else if (e.type == SDL_FINGERMOTION) {
            out.push_back({WindowEvent::Kind::PointerMove, p});
          }
        }
        break;
      }
      default:
        break;
    }
  }
  return out;
}

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

bool Window::canShowParts() const { return impl_->copySubBuffer != nullptr; }

int Window::depthBits() const {
  int bits = 0;
  // Any depth other than exactly 24 bits, such as 32, gives 0, as does a failed query.
  return SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits) == 0 && bits == 24 ? 24 : 0;
}

void Window::showPart(const PixelBox& box) {
  if (!impl_->copySubBuffer || box.empty()) return;
  // x1 and y1 lie just past the box, so x0 = 10 and x1 = 30 copy 20 columns.
  impl_->copySubBuffer(impl_->display, impl_->drawable, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

double Window::seconds() const {
  // The counters are subtracted as integers before the conversion, so a large counter value costs
  // no precision.
  return static_cast<double>(SDL_GetPerformanceCounter() - impl_->start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void Window::wait(double seconds) {
  // To the microsecond: whole milliseconds cut down (SDL_Delay) left the loop waking two or three
  // times a step, the last of them for nothing, a wake-up of the process each.
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// GLSL wants the version directive ahead of any other code, so this text has to come first in a
// shader's source.
const char* shaderPreamble() { return "#version 330 core\n"; }

std::string glRendererName() {
  const auto* name = reinterpret_cast<const char*>(gl::getString(gl::kRenderer));
  // GL returns null when the query fails, and a std::string must not be built from null.
  return name ? name : "";
}

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::string Window::driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace engine::render

namespace engine::render {

void Window::raise() {
  SDL_RestoreWindow(impl_->window);
  SDL_RaiseWindow(impl_->window);
}

bool Window::soundWaitsForInput() { return false; }

bool Window::keepsPicture() { return false; }

bool Window::showMessage(const std::string& title, const std::string& text) {
  // The null parent means no window is needed, so a failure to open one can still be reported this
  // way.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace engine::render
