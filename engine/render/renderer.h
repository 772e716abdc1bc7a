#pragma once
// Draws a frame of the runtime: the scene through the main camera, the UI over it, then the
// overlays. Needs a current OpenGL 3.3 core context with the functions loaded (gl.h).
#include <memory>

#include <optional>

#include "engine/render/frame_change.h"
#include "engine/render/overlay.h"
#include "engine/runtime.h"

namespace engine::render {

class FontAtlas;
/// Full: a 1024 shadow map read with four filtered taps. Cheap: 512, one filtered tap.
enum class ShadowQuality { Full, Cheap };
class Painter2D;
class ScenePass;
class SpriteAtlas;

struct FrameStats {
  int shapes = 0;     ///< shape and particle instances drawn
  int particles = 0;
  int drawCalls = 0;  ///< 3D and 2D together
  int quads2d = 0;    ///< UI and overlay rectangles and glyphs
};

class Renderer {
 public:
  /// Starts making what the next renderer needs that no GL is needed for (the common glyphs,
  /// the sprites) on worker threads; called before the window opens, so the two overlap.
  static void prepareAhead();
  /// Builds shaders, meshes, the glyph atlas and the sprites. Throws RenderError.
  explicit Renderer(ShadowQuality shadows = ShadowQuality::Full);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws a frame into the bound framebuffer over its area (0, 0, width, height), which is the
  /// runtime's screen: the scene at the aspect width / height, the UI and the overlays in the
  /// runtime's screen pixels scaled to width x height.
  void render(Runtime& rt, int width, int height);

  /// The first half of render(): the frame gathered without drawing, and what in it differs from
  /// the frame last drawn by this renderer.
  FrameChange prepare(Runtime& rt, int width, int height);
  /// The second half: draws the prepared frame into the bound framebuffer, only over `area` when
  /// given (all of it when the area is more than kWholeShare of the frame). Drawing an area is
  /// right when the framebuffer holds this renderer's last frame and the area covers what
  /// prepare() found changed.
  void draw(const std::optional<PixelArea>& area = std::nullopt);
  static constexpr double kWholeShare = 0.6;

  /// Adds an overlay drawn above the UI after the runtime's OverlayLayer ones; returns its id.
  int addOverlay(OverlayFn fn);
  void removeOverlay(int id);

  const FrameStats& stats() const { return stats_; }
  /// The glyph atlas the texts are drawn from.
  FontAtlas& fonts() { return *fonts_; }

 private:
  class Overlay;
  std::unique_ptr<ScenePass> scene_;
  std::unique_ptr<Painter2D> painter_;
  std::unique_ptr<FontAtlas> fonts_;
  std::unique_ptr<SpriteAtlas> sprites_;
  std::vector<std::pair<int, OverlayFn>> overlays_;
  int lastOverlay_ = 0;
  int width_ = 0, height_ = 0;
  FrameStats stats_;
};

}  // namespace engine::render
