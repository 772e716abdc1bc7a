#pragma once
// Batched 2D drawing in pixels of the bound framebuffer (origin bottom-left): anti-aliased
// rounded rectangles, sprite images and distance-field glyphs, with rectangular clipping.
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/shader.h"
#include "engine/ui/rect.h"

namespace engine::render {

class Painter2D {
 public:
  /// Needs a current GL context. Throws RenderError.
  Painter2D();
  ~Painter2D();
  Painter2D(const Painter2D&) = delete;
  Painter2D& operator=(const Painter2D&) = delete;

  /// Starts a batch over a width x height target with these textures (glyph atlas: one red
  /// channel of distances; sprites: RGBA).
  void begin(int width, int height, gl::GLuint glyphTexture, gl::GLuint spriteTexture);
  /// A filled rectangle, corners rounded by `radius` pixels (clamped to half the smaller side).
  void rect(const Rect& r, Color color, float radius = 0);
  /// A sprite: the atlas area uv (u0, v0, u1, v1) stretched over r, tinted, with rounded corners.
  void sprite(const Rect& r, Vec4 uv, Color tint, float radius = 0);
  /// A glyph quad reading distances from the glyph atlas.
  void glyph(const Rect& r, Vec4 uv, Color color);
  /// Clips everything after it to r (pixels), or nothing for nullopt. Flushes when it changes.
  void setClip(std::optional<Rect> r);
  /// Draws what is batched and restores the GL state it changed.
  void end();

  int drawCalls() const { return drawCalls_; }
  int quads() const { return quads_; }

 private:
  struct Vertex {
    Vec2 position;
    Vec2 uv;
    Vec2 local;
    Vec2 half;
    float radius;
    float mode;
    Vec4 color;
    Vec4 clip;  ///< x0, y0, x1, y1 in pixels
  };
  static constexpr Vec4 kNoClip{-1e9f, -1e9f, 1e9f, 1e9f};
  void quad(const Rect& r, Vec4 uv, Color color, float radius, float mode);
  void flush();

  std::unique_ptr<ShaderProgram> program_;
  gl::GLuint vao_ = 0, buffer_ = 0;
  std::vector<Vertex> vertices_;
  std::optional<Rect> clip_;
  Vec4 clipBox_ = kNoClip;
  int width_ = 0, height_ = 0;
  int drawCalls_ = 0, quads_ = 0;
};

}  // namespace engine::render
