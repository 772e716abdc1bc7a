/*
 * Collects rectangles, sprites and glyphs as triangles in one vertex list and draws them in
 * batches. Calls go between begin, which sets the GL state, and end, which sends what is left.
 * Mode, shape and clip travel with the vertices and both textures stay bound, so different kinds
 * of quad share a batch in the order they were added; only a clip change splits it. flush does not
 * restore the program, textures or blending, so other GL code must not change them in between.
 */
#include "engine/render/painter2d.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// Positions are target pixels with the origin at the bottom-left: in a target 800 wide, x = 200
// becomes 200 / 800 * 2 - 1 = -0.5. The locations must match the attr calls in the constructor.
// The flat outputs are equal at all corners of a quad and need no interpolation.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in float aRadius;
layout(location = 5) in float aMode;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aClip;
uniform vec2 uTarget;
out vec2 vUv;
out vec2 vLocal;
flat out vec2 vHalf;
flat out float vRadius;
flat out float vMode;
out vec4 vColor;
flat out vec4 vClip;
void main() {
  vClip = aClip;
  vUv = aUv;
  vLocal = aLocal;
  vHalf = aHalf;
  vRadius = aRadius;
  vMode = aMode;
  vColor = aColor;
  gl_Position = vec4(aPosition / uTarget * 2.0 - 1.0, 0.0, 1.0);
}
)";

// roundedCoverage takes the signed distance d to the rounded outline, negative inside, and fades
// over one pixel: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0. Glyphs read a distance
// from their texture instead, with the outline at 0.5 and a fade width taken from how fast the
// value changes per pixel, so edges stay sharp at different sizes.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vLocal;
flat in vec2 vHalf;
flat in float vRadius;
flat in float vMode;
in vec4 vColor;
flat in vec4 vClip;
uniform sampler2D uGlyphs;
uniform sampler2D uSprites;
out vec4 fragColor;
float roundedCoverage() {
  vec2 q = abs(vLocal) - vHalf + vec2(vRadius);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
  return clamp(0.5 - d, 0.0, 1.0);
}
void main() {
  // The scissor box clips too; this test makes the edge exact where a driver's multisampled
  // scissor is off by a row.
  if (any(lessThan(gl_FragCoord.xy, vClip.xy)) || any(greaterThanEqual(gl_FragCoord.xy, vClip.zw))) discard;
  vec4 c = vColor;
  if (vMode > 1.5) {
    c *= texture(uSprites, vUv);
    c.a *= roundedCoverage();
  } else if (vMode > 0.5) {
    float d = texture(uGlyphs, vUv).r;
    float w = max(fwidth(d) * 0.75, 1e-4);
    c.a *= smoothstep(0.5 - w, 0.5 + w, d);
  } else {
    c.a *= roundedCoverage();
  }
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

// The fragment shader separates these with thresholds at 0.5 and 1.5, so the numbers and the
// shader must change together.
constexpr float kModeRect = 0, kModeGlyph = 1, kModeSprite = 2;

}  // namespace

Painter2D::Painter2D() {
  program_ = std::make_unique<ShaderProgram>("2d", kVertex, kFragment);
  gl::genVertexArrays(1, &vao_);
  gl::genBuffers(1, &buffer_);
  gl::bindVertexArray(vao_);
  gl::bindBuffer(gl::kArrayBuffer, buffer_);
  const auto stride = static_cast<gl::GLsizei>(sizeof(Vertex));
  auto attr = [&](gl::GLuint index, int count, size_t offset) {
    gl::enableVertexAttribArray(index);
    gl::vertexAttribPointer(index, count, gl::kFloat, gl::kFalse, stride, reinterpret_cast<const void*>(offset));
  };
  // The vertex array remembers buffer_ together with these offsets, so flush can refill the buffer
  // without describing the layout again.
  attr(0, 2, offsetof(Vertex, position));
  attr(1, 2, offsetof(Vertex, uv));
  attr(2, 2, offsetof(Vertex, local));
  attr(3, 2, offsetof(Vertex, half));
  attr(4, 1, offsetof(Vertex, radius));
  attr(5, 1, offsetof(Vertex, mode));
  attr(6, 4, offsetof(Vertex, color));
  attr(7, 4, offsetof(Vertex, clip));
  gl::bindVertexArray(0);
}

Painter2D::~Painter2D() {
  gl::deleteVertexArrays(1, &vao_);
  gl::deleteBuffers(1, &buffer_);
}

void Painter2D::begin(int width, int height, gl::GLuint glyphTexture, gl::GLuint spriteTexture) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  drawCalls_ = quads_ = 0;
  vertices_.clear();
  clip_.reset();
  clipBox_ = kNoClip;
  gl::disable(gl::kDepthTest);
  gl::disable(gl::kCullFace);
  gl::disable(gl::kScissorTest);
  gl::enable(gl::kBlend);
  // Alpha uses factor one for the source so that the target's opacity builds up correctly:
  // half-transparent over opaque gives 0.5 + 1 * 0.5 = 1, where the colour factors would give
  // 0.75.
  gl::blendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  program_->use();
  program_->set("uTarget", Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  program_->set("uGlyphs", 0);
  program_->set("uSprites", 1);
  gl::activeTexture(gl::kTexture0);
  gl::bindTexture(gl::kTexture2D, glyphTexture);
  gl::activeTexture(gl::kTexture0 + 1);
  gl::bindTexture(gl::kTexture2D, spriteTexture);
  gl::activeTexture(gl::kTexture0);
}

void Painter2D::quad(const Rect& r, Vec4 uv, Color color, float radius, float mode) {
  // Empty or fully transparent quads are dropped here and do not count in quads_.
  if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
  Vec2 half(r.width * 0.5f, r.height * 0.5f);
  float rad = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  // Half a pixel of margin so the anti-aliased edge is not cut off.
  float m = mode == kModeGlyph ? 0.0f : 0.5f;
  Vec2 c = r.center();
  Vec2 lo = c - half - Vec2(m), hi = c + half + Vec2(m);
  Vec2 uvScale(uv.z - uv.x, uv.w - uv.y);
  auto vertex = [&](float x, float y) {
    Vec2 p(x, y);
    // t is measured against the quad without its margin, so it runs slightly past 0..1 at the
    // corners: a width of 10 starts at -0.05. This keeps the image at its true size inside the
    // enlarged quad.
    Vec2 t = (p - (c - half)) / (half * 2.0f);
    return Vertex{p, Vec2(uv.x, uv.y) + t * uvScale, p - c, half, rad, mode, color, clipBox_};
  };
  Vertex a = vertex(lo.x, lo.y), b = vertex(hi.x, lo.y), cc = vertex(hi.x, hi.y), d = vertex(lo.x, hi.y);
  vertices_.insert(vertices_.end(), {a, b, cc, a, cc, d});
  ++quads_;
}

void Painter2D::rect(const Rect& r, Color color, float radius) { quad(r, Vec4(0), color, radius, kModeRect); }
void Painter2D::sprite(const Rect& r, Vec4 uv, Color tint, float radius) { quad(r, uv, tint, radius, kModeSprite); }
void Painter2D::glyph(const Rect& r, Vec4 uv, Color color) { quad(r, uv, color, 0, kModeGlyph); }

void Painter2D::setClip(std::optional<Rect> r) {
  if (r == clip_) return;
  // The scissor applies at draw time, so quads queued under the old clip must be drawn before it
  // changes.
  flush();
  clip_ = r;
  clipBox_ = clip_ ? Vec4(clip_->xMin(), clip_->yMin(), clip_->xMax(), clip_->yMax()) : kNoClip;
  if (clip_) {
    gl::enable(gl::kScissorTest);
    // Pixels whose centres lie inside the clip, as the rasteriser decides for shapes.
    int x0 = static_cast<int>(std::lround(clip_->xMin())), y0 = static_cast<int>(std::lround(clip_->yMin()));
    // Rounding picks pixels by their centres: an edge at 10.4 starts at pixel 10, whose centre
    // 10.5 is inside, and an edge at 10.6 starts at 11.
    int x1 = static_cast<int>(std::lround(clip_->xMax())), y1 = static_cast<int>(std::lround(clip_->yMax()));
    // A clip turned inside out becomes an empty box, because GL rejects negative sizes.
    gl::scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else {
    gl::disable(gl::kScissorTest);
  }
}

void Painter2D::flush() {
  if (vertices_.empty()) return;
  gl::bindVertexArray(vao_);
  // The array buffer binding is not part of the vertex array, so it is set again before the
  // upload.
  gl::bindBuffer(gl::kArrayBuffer, buffer_);
  gl::bufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), gl::kStreamDraw);
  gl::drawArrays(gl::kTriangles, 0, static_cast<gl::GLsizei>(vertices_.size()));
  gl::bindVertexArray(0);
  vertices_.clear();
  ++drawCalls_;
}

void Painter2D::end() {
  // Draws under the current clip first; only then may the scissor be switched off for whatever is
  // rendered next.
  flush();
  gl::disable(gl::kScissorTest);
  clip_.reset();
  clipBox_ = kNoClip;
}

}  // namespace engine::render
