#pragma once
// Draws a frame of the runtime: the scene through the main camera, the UI over it, then the
// overlays. Needs a current OpenGL 3.3 core context with the functions loaded (gl.h).
#include <memory>

#include "engine/render/overlay.h"
#include "engine/runtime.h"

namespace engine::render {

class FontAtlas;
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
  /// Builds shaders, meshes, the glyph atlas and the sprites. Throws RenderError.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws a frame into the bound framebuffer over its area (0, 0, width, height), which is the
  /// runtime's screen: the scene at the aspect width / height, the UI and the overlays in the
  /// runtime's screen pixels scaled to width x height.
  void render(Runtime& rt, int width, int height);

  /// Adds an overlay drawn above the UI after the runtime's OverlayLayer ones; returns its id.
  int addOverlay(OverlayFn fn);
  void removeOverlay(int id);

  const FrameStats& stats() const { return stats_; }

 private:
  class Overlay;
  std::unique_ptr<ScenePass> scene_;
  std::unique_ptr<Painter2D> painter_;
  std::unique_ptr<FontAtlas> fonts_;
  std::unique_ptr<SpriteAtlas> sprites_;
  std::vector<std::pair<int, OverlayFn>> overlays_;
  int lastOverlay_ = 0;
  FrameStats stats_;
};

}  // namespace engine::render
