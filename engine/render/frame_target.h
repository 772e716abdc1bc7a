#pragma once
// The offscreen image a frame is drawn into: multisampled colour and depth, resolved into a
// plain colour texture that is shown in the window or read back for a screenshot. Without
// multisampling the frame is drawn into that texture itself and resolving copies nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/frame_change.h"
#include "engine/render/gl.h"

namespace engine::render {

class ShaderProgram;

class FrameTarget {
 public:
  /// Needs a current GL context. `samples` <= 1 draws without multisampling.
  explicit FrameTarget(int samples = 4);
  ~FrameTarget();
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;

  /// Makes the image width x height (re-allocating only on change) and binds it for drawing.
  /// Throws RenderError when the driver refuses the framebuffer.
  void bind(int width, int height);
  /// Resolves the multisampled image into the readable one.
  void resolve();
  /// Copies the resolved image into the window's framebuffer at (x, y) (origin bottom-left), and
  /// fills the bars beside or above and below it with its edge pixels carried on. With `changed`
  /// (frame pixels) only those boxes are copied when the window's framebuffer still holds the last
  /// copy, made at the same place into a window of the same size (Window::keepsPicture); else all.
  /// Gives the window's boxes copied.
  std::vector<PixelBox> blitToWindow(int x, int y, int windowWidth, int windowHeight, const PixelArea* changed = nullptr);
  /// Binds the window's own framebuffer for drawing a width x height frame's changed boxes
  /// straight into it, when the frame fills the window exactly at (x, y) = (0, 0) and the window
  /// holds the last frame copied there (a window never swapped: Window::canShowParts, with a depth
  /// buffer as the offscreen one's: Window::depthBits). False, nothing bound, otherwise. Drawn
  /// there, the frame skips this image and the copy out of it, a pass of a software renderer's
  /// threads each; this image stays behind until a frame is drawn in it whole.
  bool bindWindow(int x, int y, int windowWidth, int windowHeight, int width, int height);
  /// The resolved image as RGBA rows, top row first (GL's bottom-up rows flipped).
  std::vector<uint8_t> readPixels() const;

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void release();
  int samples_;
  int width_ = 0, height_ = 0;
  gl::GLuint drawFbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  gl::GLuint resolveFbo_ = 0, resolveColor_ = 0;
  // The copy into the window: one triangle over all of it reading the frame's pixels (a software
  // driver's framebuffer blit is far slower than its rasteriser), no clearing first.
  std::unique_ptr<ShaderProgram> copy_;
  gl::GLuint copyVao_ = 0;
  PixelBox shown_;  // where the last copy went in the window, and the window's size then
  int shownWidth_ = 0, shownHeight_ = 0;
};

}  // namespace engine::render
