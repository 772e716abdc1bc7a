/*
 * Collects rectangles, sprites and glyphs as quads on the CPU and paints them with a single
 * shader. begin clears the lists, the shape calls and setClip append to them, end drops the clip,
 * and draw uploads and paints. draw also keeps a copy of the list, so that change, called before
 * the next draw, can report which pixels differ and draw can be limited to those. Comparison,
 * culling and the cover search all rely on six vertices per quad in submission order.
 */
#include "engine/render/painter2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::render {

namespace {

// Positions are pixels with the origin bottom-left: on a target 800 wide, x = 200 becomes -0.5.
// The clip is later compared with gl_FragCoord, so the viewport must start at 0,0 and match
// uTarget; draw does not set it.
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

// roundedCoverage takes the signed distance to the rounded edge, negative inside, and fades over
// one pixel: half a pixel inside gives 1, on the edge 0.5, half a pixel outside 0. Glyphs instead
// treat 0.5 in the texture as the outline and widen the fade with fwidth, so it suits the size
// drawn.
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

// These travel as a float attribute, and the fragment shader tells them apart at 0.5 and 1.5.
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

// The minimum of 1 keeps the vertex shader from dividing by zero. The copy of the last drawn list
// is left alone, because change still needs it.
void Painter2D::begin(int width, int height, gl::GLuint glyphTexture, gl::GLuint spriteTexture) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  glyphTexture_ = glyphTexture;
  spriteTexture_ = spriteTexture;
  drawCalls_ = quads_ = 0;
  vertices_.clear();
  ambientQuads_.clear();
  runs_.clear();
  ambient_ = false;
  clip_.reset();
  clipBox_ = kNoClip;
}

// An empty or fully transparent quad is not recorded at all, so a shape that fades out alters the
// quad count and makes change report the whole frame. The radius is held to half the shorter side,
// beyond which the corners would overlap.
void Painter2D::quad(const Rect& r, Vec4 uv, Color color, float radius, float mode) {
  if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
  Vec2 half(r.width * 0.5f, r.height * 0.5f);
  float rad = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  // Half a pixel of margin so the anti-aliased edge is not cut off.
  float m = mode == kModeGlyph ? 0.0f : 0.5f;
  Vec2 c = r.center();
  Vec2 lo = c - half - Vec2(m), hi = c + half + Vec2(m);
  Vec2 uvScale(uv.z - uv.x, uv.w - uv.y);
  // Texture coordinates are extrapolated into the margin, so the image keeps its scale. For a
  // sprite from x = 20 to 30 the quad starts at 19.5, where t.x is -0.05.
  auto vertex = [&](float x, float y) {
    Vec2 p(x, y);
    Vec2 t = (p - (c - half)) / (half * 2.0f);
    return Vertex{p, Vec2(uv.x, uv.y) + t * uvScale, p - c, half, rad, mode, color, clipBox_};
  };
  Vertex a = vertex(lo.x, lo.y), b = vertex(hi.x, lo.y), cc = vertex(hi.x, hi.y), d = vertex(lo.x, hi.y);
  vertices_.insert(vertices_.end(), {a, b, cc, a, cc, d});
  ambientQuads_.push_back(ambient_);
  ++quads_;
}

void Painter2D::rect(const Rect& r, Color color, float radius) { quad(r, Vec4(0), color, radius, kModeRect); }
void Painter2D::sprite(const Rect& r, Vec4 uv, Color tint, float radius) { quad(r, uv, tint, radius, kModeSprite); }
void Painter2D::glyph(const Rect& r, Vec4 uv, Color color) { quad(r, uv, color, 0, kModeGlyph); }

void Painter2D::setClip(std::optional<Rect> r) {
  if (r == clip_) return;
  clip_ = r;
  clipBox_ = clip_ ? Vec4(clip_->xMin(), clip_->yMin(), clip_->xMax(), clip_->yMax()) : kNoClip;
  // A run that starts at the current end holds no quads, so the new clip replaces it. Quads added
  // before the first setClip belong to no run.
  if (!runs_.empty() && runs_.back().first == vertices_.size()) runs_.pop_back();
  runs_.push_back({vertices_.size(), clip_});
}

void Painter2D::end() {
  clip_.reset();
  clipBox_ = kNoClip;
}

namespace {

// Scissor boxes hold the pixels whose centres lie inside a clip, as the rasteriser decides for shapes.
PixelBox scissorOf(const Rect& r) {
  // Rounding gives a half-open box: a clip from 10.4 to 20.6 becomes 10 to 21, taking in pixels 10
  // to 20, whose centres are 10.5 to 20.5.
  return {static_cast<int>(std::lround(r.xMin())), static_cast<int>(std::lround(r.yMin())), static_cast<int>(std::lround(r.xMax())),
          static_cast<int>(std::lround(r.yMax()))};
}

void setScissor(const PixelBox& b) {
  gl::enable(gl::kScissorTest);
  // GL rejects a negative scissor size, so an inverted box becomes an empty one.
  gl::scissor(b.x0, b.y0, std::max(0, b.x1 - b.x0), std::max(0, b.y1 - b.y0));
}

}  // namespace

// Lists the areas that opaque rectangles paint over completely. Sprites and glyphs are left out
// because their textures can make them translucent.
std::vector<Painter2D::Cover> Painter2D::covers() const {
  std::vector<Cover> out;
  constexpr size_t kQuad = 6;
  for (size_t q = 0; q * kQuad < vertices_.size(); ++q) {
    const Vertex& v = vertices_[q * kQuad];
    if (v.mode != kModeRect || v.color.a < 1.0f) continue;
    // Where the quad's coverage is whole, the pixel is its colour alone (blending keeps nothing of
    // what lay under it): pixel centres half a pixel inside the straight edges, and clear of the
    // rounded corners (a thousandth of a pixel allowed for the rounding of the positions).
    const Vec2 c = v.position - v.local, h = v.half;
    // Without it, an edge computed as 10.0004 would round up to 11 and lose a column.
    constexpr float kRounding = 1e-3f;
    auto band = [&](float insetX, float insetY) {
      PixelBox b{static_cast<int>(std::ceil(std::max(c.x - h.x + insetX - kRounding, v.clip.x))),
                 static_cast<int>(std::ceil(std::max(c.y - h.y + insetY - kRounding, v.clip.y))),
                 static_cast<int>(std::floor(std::min(c.x + h.x - insetX + kRounding, v.clip.z))),
                 static_cast<int>(std::floor(std::min(c.y + h.y - insetY + kRounding, v.clip.w)))};
      return b.empty() ? PixelBox{} : b;
    };
    // Two strips together leave out just the corner squares. A rectangle 10..30 by 10..20 with
    // radius 4 gives 10..30 by 14..16 and 14..26 by 10..20.
    Cover cover{q, band(0, v.radius), band(v.radius, 0)};
    if (!cover.wide.empty() || !cover.tall.empty()) out.push_back(cover);
  }
  return out;
}

// One strip has to contain the whole box. A box hidden only by several covers together counts as
// visible, which costs extra painting but leaves no stale pixels.
bool Painter2D::hidden(const PixelBox& box, const std::vector<Cover>& covers, size_t above) {
  for (const Cover& c : covers)
    if (c.quad >= above && (c.wide.contains(box) || c.tall.contains(box))) return true;
  return false;
}

// Quads are compared by their place in the list, so a different count means a full repaint. The
// clip is part of each vertex, so a changed clip shows up as well. A difference counts as ambient
// only if the quad was ambient in both frames.
FrameChange Painter2D::change() const {
  FrameChange c;
  if (!haveDrawn_ || drawn_.size() != vertices_.size() || drawnWidth_ != width_ || drawnHeight_ != height_) {
    c.whole = true;
    return c;
  }
  constexpr size_t kQuad = 6;
  std::optional<std::vector<Cover>> over;  // found at the first change
  for (size_t q = 0; q * kQuad < vertices_.size(); ++q) {
    const Vertex* now = vertices_.data() + q * kQuad;
    const Vertex* was = drawn_.data() + q * kQuad;
    if (std::memcmp(now, was, kQuad * sizeof(Vertex)) == 0) continue;
    if (!over) over = covers();
    // A change under an opaque quad drawn after it shows nowhere.
    PixelArea& into = ambientQuads_[q] && drawnAmbient_[q] ? c.ambient : c.changed;
    // Both places matter: the old one must be repainted without the quad, the new one with it.
    for (const PixelBox& b : {quadBox(now), quadBox(was)}) {
      const PixelBox seen = b.within(width_, height_);
      if (!hidden(seen, *over, q + 1)) into.add(seen);
    }
  }
  return c;
}

// This depends on the vertex order that quad writes, and the box includes the anti-aliasing
// margin.
PixelBox Painter2D::quadBox(const Vertex* v) {
  // Vertices 0 and 2 of a quad are its opposite corners.
  return PixelBox::around(glm::min(v[0].position, v[2].position), glm::max(v[0].position, v[2].position));
}

bool Painter2D::hides(const PixelBox& box) const { return hidden(box, covers(), 0); }

void Painter2D::draw(const std::optional<PixelArea>& area) {
  gl::disable(gl::kDepthTest);
  gl::disable(gl::kCullFace);
  gl::disable(gl::kScissorTest);
  gl::enable(gl::kBlend);
  // Alpha has its own source factor so that coverage builds up: 0.5 over 0.5 gives 0.75, where the
  // colour factors would give 0.5.
  gl::blendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  program_->use();
  program_->set("uTarget", Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  program_->set("uGlyphs", 0);
  program_->set("uSprites", 1);
  gl::activeTexture(gl::kTexture0);
  gl::bindTexture(gl::kTexture2D, glyphTexture_);
  gl::activeTexture(gl::kTexture0 + 1);
  gl::bindTexture(gl::kTexture2D, spriteTexture_);
  gl::activeTexture(gl::kTexture0);
  drawCalls_ = 0;
  if (!vertices_.empty()) {
    gl::bindVertexArray(vao_);
    gl::bindBuffer(gl::kArrayBuffer, buffer_);
    // Each run of quads under one clip is drawn in its clip (unclipped without one). Over boxes,
    // each box draws only the quads that meet it, in their order: the others leave its pixels as
    // they are, and on a software renderer (a browser's WebGL without a GPU) every vertex sent
    // costs, as does every byte uploaded. The boxes never overlap, so their order does not matter.
    constexpr size_t kQuad = 6;
    const PixelBox frame{0, 0, width_, height_};
    parts_.clear();
    culled_.clear();
    // There is one more range than there are runs, for the quads before the first clip. With runs
    // at 12 and 30 and 48 vertices, the ranges are 0..12, 12..30 and 30..48.
    for (size_t i = 0; i <= runs_.size(); ++i) {
      const size_t first = i == 0 ? 0 : runs_[i - 1].first;
      const size_t last = i < runs_.size() ? runs_[i].first : vertices_.size();
      if (last <= first) continue;
      const std::optional<Rect>& clip = i == 0 ? std::nullopt : runs_[i - 1].clip;
      const PixelBox limit = clip ? scissorOf(*clip).within(frame) : frame;
      if (!area) {
        if (!limit.empty()) parts_.push_back({clip ? std::optional(limit) : std::nullopt, first, last - first});
        continue;
      }
      for (const PixelBox& part : area->boxes()) {
        const PixelBox box = limit.within(part);
        if (box.empty()) continue;
        const size_t from = culled_.size();
        // A quad that meets several boxes is copied once for each, and the scissor cuts off what
        // lies outside the box.
        for (size_t q = first; q + kQuad <= last; q += kQuad)
          if (quadBox(&vertices_[q]).overlaps(box)) culled_.insert(culled_.end(), vertices_.begin() + static_cast<long>(q), vertices_.begin() + static_cast<long>(q + kQuad));
        if (culled_.size() > from) parts_.push_back({box, from, culled_.size() - from});
      }
    }
    // Each part's first index counts in this list, so the choice has to match the branch that
    // filled parts_.
    const std::vector<Vertex>& sent = area ? culled_ : vertices_;
    if (!sent.empty()) gl::bufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(sent.size() * sizeof(Vertex)), sent.data(), gl::kStreamDraw);
    for (const Part& part : parts_) {
      if (part.box)
        setScissor(*part.box);
      else
        gl::disable(gl::kScissorTest);
      gl::drawArrays(gl::kTriangles, static_cast<gl::GLint>(part.first), static_cast<gl::GLsizei>(part.count));
      ++drawCalls_;
    }
    gl::bindVertexArray(0);
  }
  gl::disable(gl::kScissorTest);
  // The full list is remembered even when only some boxes were painted. The area must therefore
  // cover every visible change since the last draw, or the next comparison will miss the pixels
  // left out.
  drawn_ = vertices_;
  drawnAmbient_ = ambientQuads_;
  drawnWidth_ = width_;
  drawnHeight_ = height_;
  haveDrawn_ = true;
}

}  // namespace engine::render
