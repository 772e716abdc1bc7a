#pragma once
// The offscreen image a frame is drawn into: multisampled colour and depth, resolved into a
// plain colour texture that is shown in the window or read back for a screenshot. Without
// multisampling the frame is drawn into that texture itself and resolving copies nothing.
#include <cstdint>
#include <vector>

#include "engine/render/frame_change.h"
#include "engine/render/gl.h"

namespace engine::render {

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
  /// Copies the resolved image into the window's framebuffer at (x, y) (origin bottom-left).
  void blitToWindow(int x, int y, int windowWidth, int windowHeight);
  /// Copies only `area` of it (its pixels), into a window framebuffer that holds the last image
  /// copied to the same place, with the bars beside the picture where a box reaches its edge.
  /// Gives the window boxes copied.
  std::vector<PixelBox> blitToWindow(int x, int y, int windowWidth, int windowHeight, const PixelArea& area);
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
};

}  // namespace engine::render
