/*
 * Draws a frame offscreen and puts it in the window through a shader pass instead of a framebuffer
 * blit. A frame goes through bind, the caller's drawing, resolve, and then blitToWindow or
 * readPixels, which both read the single-sample image resolve leaves ready. Without multisampling
 * the draw and resolve framebuffers are one GL object, and comparing their names is how the code
 * tells the two modes apart. The place and window size of the last copy are remembered, and they
 * decide whether a later copy may be partial and whether bindWindow may skip the offscreen image.
 */
#include "engine/render/frame_target.h"

#include <algorithm>
#include <cstring>

#include "engine/render/shader.h"

namespace engine::render {

namespace {

// A triangle covering the whole viewport.
const char* kCopyVertex = R"(#version 330 core
void main() {
  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
}
)";

// Each window pixel takes the frame's pixel under it, the nearest edge pixel outside the frame:
// the bars carry its edges on (on a wide window each row's first and last pixels, sky and
// ground; on a tall one the top and bottom rows), never black.
const char* kCopyFragment = R"(#version 330 core
uniform sampler2D uFrame;
uniform vec2 uOrigin;
out vec4 fragColor;
void main() {
  ivec2 last = textureSize(uFrame, 0) - ivec2(1);
  fragColor = texelFetch(uFrame, clamp(ivec2(floor(gl_FragCoord.xy - uOrigin)), ivec2(0), last), 0);
}
)";

}  // namespace

FrameTarget::FrameTarget(int samples) : samples_(samples) {
  gl::GLint most = 0;
  gl::getIntegerv(gl::kMaxSamples, &most);
  samples_ = std::clamp(samples_, 0, std::max(0, most));
  // One sample counts as none, so bind has just two cases. With a driver limit of 4, a request for
  // 8 gives 4, while 1 or -1 gives 0.
  if (samples_ <= 1) samples_ = 0;
  copy_ = std::make_unique<ShaderProgram>("window copy", kCopyVertex, kCopyFragment);
  // The triangle's corners come from gl_VertexID and there are no attributes, but a core profile
  // still needs a vertex array bound to draw.
  gl::genVertexArrays(1, &copyVao_);
}

// Makes GL calls, so the context must outlive this object.
FrameTarget::~FrameTarget() {
  release();
  if (copyVao_) gl::deleteVertexArrays(1, &copyVao_);
}

void FrameTarget::release() {
  // Without multisampling both names are the same framebuffer, which the next line deletes.
  if (drawFbo_ && drawFbo_ != resolveFbo_) gl::deleteFramebuffers(1, &drawFbo_);
  if (resolveFbo_) gl::deleteFramebuffers(1, &resolveFbo_);
  if (colorRb_) gl::deleteRenderbuffers(1, &colorRb_);
  if (depthRb_) gl::deleteRenderbuffers(1, &depthRb_);
  if (resolveColor_) gl::deleteTextures(1, &resolveColor_);
  drawFbo_ = resolveFbo_ = colorRb_ = depthRb_ = resolveColor_ = 0;
  // bind never asks for less than 1 x 1, so a zero size makes its next call allocate again.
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
    // The default minifying filter expects mipmaps; this texture has one level and would be
    // incomplete with it.
    gl::texParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
    gl::texParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
    gl::bindTexture(gl::kTexture2D, 0);
    gl::genFramebuffers(1, &resolveFbo_);
    gl::bindFramebuffer(gl::kFramebuffer, resolveFbo_);
    gl::framebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, resolveColor_, 0);
    gl::genRenderbuffers(1, &depthRb_);
    gl::bindRenderbuffer(gl::kRenderbuffer, depthRb_);
    // Depth must have the same sample count as the colour it is attached beside, or the
    // framebuffer is incomplete. Zero samples gives plain storage.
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
  // Done even when the size is unchanged, since resolve leaves the window's framebuffer bound.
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
  // Only colour is resolved; depth stays in the multisampled buffer. Source and destination
  // rectangles match because a multisampled blit cannot scale.
  gl::blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, gl::kColorBufferBit, gl::kNearest);
  gl::bindFramebuffer(gl::kFramebuffer, 0);
}

std::vector<PixelBox> FrameTarget::blitToWindow(int x, int y, int windowWidth, int windowHeight, const PixelArea* changed) {
  const PixelBox at{x, y, x + width_, y + height_};
  // Compared before the fields below are overwritten with this copy's place.
  const bool same = at == shown_ && windowWidth == shownWidth_ && windowHeight == shownHeight_;
  shown_ = at;
  shownWidth_ = windowWidth;
  shownHeight_ = windowHeight;
  // A change reaching an edge of the frame reaches the bars that carry that edge on.
  const bool bars = x > 0 || y > 0 || at.x1 < windowWidth || at.y1 < windowHeight;
  bool part = same && changed;
  // One box touching the frame's edge turns the whole copy full: in a frame 100 wide, a box ending
  // at x1 = 100 does, one ending at 99 does not.
  if (part && bars)
    for (const PixelBox& b : changed->boxes()) part = part && b.x0 > 0 && b.y0 > 0 && b.x1 < width_ && b.y1 < height_;
  std::vector<PixelBox> copied;
  if (part) {
    for (const PixelBox& b : changed->boxes()) {
      // Frame pixels become window pixels: with x = 40, a box from 10 to 20 lands on 50 to 60.
      // Clipping drops what a shifted view pushes outside the window.
      const PixelBox to = PixelBox{x + b.x0, y + b.y0, x + b.x1, y + b.y1}.within(windowWidth, windowHeight);
      if (!to.empty()) copied.push_back(to);
    }
    if (copied.empty()) return copied;
  } else {
    copied.push_back(PixelBox{0, 0, windowWidth, windowHeight});
  }
  gl::bindFramebuffer(gl::kFramebuffer, 0);
  gl::viewport(0, 0, windowWidth, windowHeight);
  gl::disable(gl::kBlend);
  gl::disable(gl::kDepthTest);
  gl::disable(gl::kCullFace);
  copy_->use();
  copy_->set("uFrame", 0);
  // Fragment coordinates are pixel centres: with x = 40, window pixel 40 gives 40.5 - 40 = 0.5,
  // floored to frame column 0.
  copy_->set("uOrigin", Vec2(static_cast<float>(x), static_cast<float>(y)));
  gl::activeTexture(gl::kTexture0);
  gl::bindTexture(gl::kTexture2D, resolveColor_);
  gl::bindVertexArray(copyVao_);
  for (const PixelBox& b : copied) {
    // Each draw covers the whole window, so the scissor alone confines it to its box.
    if (part) {
      gl::enable(gl::kScissorTest);
      gl::scissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    } else {
      gl::disable(gl::kScissorTest);
    }
    gl::drawArrays(gl::kTriangles, 0, 3);
  }
  gl::bindVertexArray(0);
  gl::bindTexture(gl::kTexture2D, 0);
  gl::disable(gl::kScissorTest);
  return copied;
}

bool FrameTarget::bindWindow(int x, int y, int windowWidth, int windowHeight, int width, int height) {
  const PixelBox at{0, 0, windowWidth, windowHeight};
  // shown_ starts empty, so this fails until blitToWindow has made a copy at this place and size.
  if (x != 0 || y != 0 || width != windowWidth || height != windowHeight || !(shown_ == at) || shownWidth_ != windowWidth ||
      shownHeight_ != windowHeight)
    return false;
  gl::bindFramebuffer(gl::kFramebuffer, 0);
  gl::viewport(0, 0, windowWidth, windowHeight);
  return true;
}

std::vector<uint8_t> FrameTarget::readPixels() const {
  std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
  // Reads the single-sample image, so resolve must have run since the last multisampled drawing.
  gl::bindFramebuffer(gl::kReadFramebuffer, resolveFbo_);
  gl::pixelStorei(gl::kPackAlignment, 1);
  gl::readPixels(0, 0, width_, height_, gl::kRgba, gl::kUnsignedByte, rows.data());
  gl::bindFramebuffer(gl::kFramebuffer, 0);
  const size_t stride = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> line(stride);
  // Swaps rows from both ends inwards; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
  // stays.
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
