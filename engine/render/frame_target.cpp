#include "engine/render/frame_target.h"

#include <algorithm>
#include <cstring>

#include "engine/render/shader.h"

namespace engine::render {

FrameTarget::FrameTarget(int samples) : samples_(samples) {
  gl::GLint most = 0;
  gl::getIntegerv(gl::kMaxSamples, &most);
  samples_ = std::clamp(samples_, 0, std::max(0, most));
  if (samples_ <= 1) samples_ = 0;
}

FrameTarget::~FrameTarget() { release(); }

void FrameTarget::release() {
  if (drawFbo_ && drawFbo_ != resolveFbo_) gl::deleteFramebuffers(1, &drawFbo_);
  if (resolveFbo_) gl::deleteFramebuffers(1, &resolveFbo_);
  if (colorRb_) gl::deleteRenderbuffers(1, &colorRb_);
  if (depthRb_) gl::deleteRenderbuffers(1, &depthRb_);
  if (resolveColor_) gl::deleteTextures(1, &resolveColor_);
  drawFbo_ = resolveFbo_ = colorRb_ = depthRb_ = resolveColor_ = 0;
  width_ = height_ = 0;
}

void FrameTarget::bind(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width != width_ || height != height_) {
    release();
    width_ = width;
    height_ = height;
    gl::genTextures(1, &resolveColor_);
    gl::bindTexture(gl::kTexture2D, resolveColor_);
    gl::texImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kRgba8), width, height, 0, gl::kRgba, gl::kUnsignedByte, nullptr);
    gl::texParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
    gl::texParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
    gl::bindTexture(gl::kTexture2D, 0);
    gl::genFramebuffers(1, &resolveFbo_);
    gl::bindFramebuffer(gl::kFramebuffer, resolveFbo_);
    gl::framebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, resolveColor_, 0);
    gl::genRenderbuffers(1, &depthRb_);
    gl::bindRenderbuffer(gl::kRenderbuffer, depthRb_);
    gl::renderbufferStorageMultisample(gl::kRenderbuffer, samples_, gl::kDepth24Stencil8, width, height);
    if (samples_ == 0) {
      // Without multisampling the frame is drawn straight into the readable image: no copy.
      gl::framebufferRenderbuffer(gl::kFramebuffer, gl::kDepthStencilAttachment, gl::kRenderbuffer, depthRb_);
      if (gl::checkFramebufferStatus(gl::kFramebuffer) != gl::kFramebufferComplete) throw RenderError("the frame's framebuffer is incomplete");
      drawFbo_ = resolveFbo_;
    } else {
      if (gl::checkFramebufferStatus(gl::kFramebuffer) != gl::kFramebufferComplete) throw RenderError("the resolve framebuffer is incomplete");
      gl::genRenderbuffers(1, &colorRb_);
      gl::bindRenderbuffer(gl::kRenderbuffer, colorRb_);
      gl::renderbufferStorageMultisample(gl::kRenderbuffer, samples_, gl::kRgba8, width, height);
      gl::genFramebuffers(1, &drawFbo_);
      gl::bindFramebuffer(gl::kFramebuffer, drawFbo_);
      gl::framebufferRenderbuffer(gl::kFramebuffer, gl::kColorAttachment0, gl::kRenderbuffer, colorRb_);
      gl::framebufferRenderbuffer(gl::kFramebuffer, gl::kDepthStencilAttachment, gl::kRenderbuffer, depthRb_);
      if (gl::checkFramebufferStatus(gl::kFramebuffer) != gl::kFramebufferComplete) throw RenderError("the frame's framebuffer is incomplete");
    }
  }
  gl::bindFramebuffer(gl::kFramebuffer, drawFbo_);
  gl::viewport(0, 0, width_, height_);
}

void FrameTarget::resolve() {
  if (drawFbo_ == resolveFbo_) {
    gl::bindFramebuffer(gl::kFramebuffer, 0);
    return;
  }
  gl::bindFramebuffer(gl::kReadFramebuffer, drawFbo_);
  gl::bindFramebuffer(gl::kDrawFramebuffer, resolveFbo_);
  gl::blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, gl::kColorBufferBit, gl::kNearest);
  gl::bindFramebuffer(gl::kFramebuffer, 0);
}

void FrameTarget::blitToWindow(int x, int y, int windowWidth, int windowHeight) {
  gl::bindFramebuffer(gl::kFramebuffer, 0);
  gl::disable(gl::kScissorTest);
  gl::viewport(0, 0, windowWidth, windowHeight);
  gl::clearColor(0, 0, 0, 1);
  gl::clear(gl::kColorBufferBit);
  gl::bindFramebuffer(gl::kReadFramebuffer, resolveFbo_);
  gl::bindFramebuffer(gl::kDrawFramebuffer, 0);
  // The bars beside or above and below the picture carry its edges on, never black: on a wide
  // window each row's first and last pixels (sky above, ground below), on a tall one the top and
  // bottom rows.
  const int right = x + width_, top = y + height_;
  if (x > 0) gl::blitFramebuffer(0, 0, 1, height_, 0, y, x, top, gl::kColorBufferBit, gl::kNearest);
  if (right < windowWidth) gl::blitFramebuffer(width_ - 1, 0, width_, height_, right, y, windowWidth, top, gl::kColorBufferBit, gl::kNearest);
  if (y > 0) gl::blitFramebuffer(0, 0, width_, 1, x, 0, right, y, gl::kColorBufferBit, gl::kNearest);
  if (top < windowHeight) gl::blitFramebuffer(0, height_ - 1, width_, height_, x, top, right, windowHeight, gl::kColorBufferBit, gl::kNearest);
  gl::blitFramebuffer(0, 0, width_, height_, x, y, right, top, gl::kColorBufferBit, gl::kNearest);
  gl::bindFramebuffer(gl::kFramebuffer, 0);
}

std::vector<PixelBox> FrameTarget::blitToWindow(int x, int y, int windowWidth, int windowHeight, const PixelArea& area) {
  std::vector<PixelBox> shown;
  gl::disable(gl::kScissorTest);
  gl::bindFramebuffer(gl::kReadFramebuffer, resolveFbo_);
  gl::bindFramebuffer(gl::kDrawFramebuffer, 0);
  const int right = x + width_, top = y + height_;
  auto blit = [](int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1) {
    gl::blitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, gl::kColorBufferBit, gl::kNearest);
  };
  for (const PixelBox& part : area.boxes()) {
    const PixelBox b = part.within(width_, height_);
    if (b.empty()) continue;
    PixelBox to{x + b.x0, y + b.y0, x + b.x1, y + b.y1};
    blit(b.x0, b.y0, b.x1, b.y1, to.x0, to.y0, to.x1, to.y1);
    // The bars carry the picture's edge pixels on, as in the whole copy.
    if (b.x0 == 0 && x > 0) blit(0, b.y0, 1, b.y1, 0, to.y0, x, to.y1), to.x0 = 0;
    if (b.x1 == width_ && right < windowWidth) blit(width_ - 1, b.y0, width_, b.y1, right, to.y0, windowWidth, to.y1), to.x1 = windowWidth;
    if (b.y0 == 0 && y > 0) blit(b.x0, 0, b.x1, 1, x + b.x0, 0, x + b.x1, y), to.y0 = 0;
    if (b.y1 == height_ && top < windowHeight) blit(b.x0, height_ - 1, b.x1, height_, x + b.x0, top, x + b.x1, windowHeight), to.y1 = windowHeight;
    shown.push_back(to.within(windowWidth, windowHeight));
  }
  gl::bindFramebuffer(gl::kFramebuffer, 0);
  return shown;
}

std::vector<uint8_t> FrameTarget::readPixels() const {
  std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
  gl::bindFramebuffer(gl::kReadFramebuffer, resolveFbo_);
  gl::pixelStorei(gl::kPackAlignment, 1);
  gl::readPixels(0, 0, width_, height_, gl::kRgba, gl::kUnsignedByte, rows.data());
  gl::bindFramebuffer(gl::kFramebuffer, 0);
  const size_t stride = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> line(stride);
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = rows.data() + static_cast<size_t>(y) * stride;
    uint8_t* b = rows.data() + static_cast<size_t>(height_ - 1 - y) * stride;
    std::memcpy(line.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, line.data(), stride);
  }
  return rows;
}

}  // namespace engine::render
