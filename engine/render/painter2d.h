#pragma once
// Batched 2D drawing in pixels of the bound framebuffer (origin bottom-left): anti-aliased
// rounded rectangles, sprite images and distance-field glyphs, with rectangular clipping.
// A batch is recorded between begin() and end() without touching GL, compared with the batch last
// drawn (change()), and drawn by draw(), whole or over one area.
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/frame_change.h"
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

  /// Starts recording a batch over a width x height target with these textures (glyph atlas: one
  /// red channel of distances; sprites: RGBA).
  void begin(int width, int height, gl::GLuint glyphTexture, gl::GLuint spriteTexture);
  /// Marks the quads recorded after it as ambient motion (or not): see FrameChange.
  void setAmbient(bool on) { ambient_ = on; }
  /// A filled rectangle, corners rounded by `radius` pixels (clamped to half the smaller side).
  void rect(const Rect& r, Color color, float radius = 0);
  /// A sprite: the atlas area uv (u0, v0, u1, v1) stretched over r, tinted, with rounded corners.
  void sprite(const Rect& r, Vec4 uv, Color tint, float radius = 0);
  /// A glyph quad reading distances from the glyph atlas.
  void glyph(const Rect& r, Vec4 uv, Color color);
  /// Clips everything after it to r (pixels), or nothing for nullopt.
  void setClip(std::optional<Rect> r);
  /// Ends recording.
  void end();
  /// Where the recorded batch differs from the batch last drawn: the old and new places of each
  /// quad that differs, split by ambient motion, leaving out what an opaque quad recorded after it
  /// covers; all of it when the quads are not the same in number (or nothing was drawn yet).
  FrameChange change() const;
  /// Whether an opaque quad of the recorded batch covers every pixel of `box` (what is drawn
  /// under the batch does not show there).
  bool hides(const PixelBox& box) const;
  /// Draws the recorded batch into the bound framebuffer, only over `area` when given (the rest
  /// left as it is), restores the GL state it changed, and keeps the batch as the one last drawn.
  void draw(const std::optional<PixelArea>& area = std::nullopt);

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
  /// Quads from `first` (a vertex index) on share one clip.
  struct Run {
    size_t first;
    std::optional<Rect> clip;
  };
  void quad(const Rect& r, Vec4 uv, Color color, float radius, float mode);
  /// The pixels a quad (its six vertices from `v`) can touch.
  static PixelBox quadBox(const Vertex* v);
  /// The pixels an opaque solid quad decides alone: two bands (the corners rounded away).
  struct Cover {
    size_t quad;
    PixelBox wide, tall;
  };
  std::vector<Cover> covers() const;
  /// Whether a cover of quad `above` or later holds all of `box`.
  static bool hidden(const PixelBox& box, const std::vector<Cover>& covers, size_t above);

  std::unique_ptr<ShaderProgram> program_;
  gl::GLuint vao_ = 0, buffer_ = 0;
  std::vector<Vertex> vertices_, drawn_;
  std::vector<Vertex> culled_;  // the quads a frame drawn over boxes sends, box by box
  /// One draw: vertices [first, first + count) of what was sent, in `box` (unclipped: none).
  struct Part {
    std::optional<PixelBox> box;
    size_t first, count;
  };
  std::vector<Part> parts_;  // reused by each draw
  std::vector<bool> ambientQuads_, drawnAmbient_;
  std::vector<Run> runs_;
  bool haveDrawn_ = false;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  gl::GLuint glyphTexture_ = 0, spriteTexture_ = 0;
  bool ambient_ = false;
  std::optional<Rect> clip_;
  Vec4 clipBox_ = kNoClip;
  int width_ = 0, height_ = 0;
  int drawCalls_ = 0, quads_ = 0;
};

}  // namespace engine::render
