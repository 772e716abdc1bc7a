#pragma once
// The 3D part of a frame: every active Shape (and particle) drawn through the main camera, with
// one directional light, soft ambient light and a shadow map.
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/render/frame_change.h"
#include "engine/render/gpu_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/runtime.h"
#include "engine/shape.h"

namespace engine {
class ParticleEffect;
}

namespace engine::render {

struct SceneStats {
  int instances = 0;
  int drawCalls = 0;
  int particles = 0;
};

class ScenePass {
 public:
  /// Needs a current GL context with the functions loaded. Throws RenderError.
  explicit ScenePass(ShadowQuality shadows = ShadowQuality::Full);
  ~ScenePass();

  /// Clears the bound framebuffer (viewport 0,0,width,height) to the main camera's background and
  /// draws the scene through exactly that camera's view and projection for the aspect
  /// width / height. Without a camera it clears to a dark grey. Leaves depth testing off.
  void draw(Runtime& rt, int width, int height) {
    prepare(rt, width, height);
    draw();
  }
  /// How what prepare() gathered differs from what was last drawn.
  enum class Change { None, Ambient, Other };
  /// The first half of draw(): what is to be drawn, gathered without touching GL. Ambient when
  /// only shapes under ambient objects (Object::inAmbient) moved, damage() holding the pixels
  /// that can differ. Such a shape that moved less than kSlightPixels on screen since it was
  /// drawn (a bob, slowly) is held: drawn where it was until it has moved that far, and None
  /// when nothing else moved.
  Change prepare(Runtime& rt, int width, int height);
  static constexpr float kSlightPixels = 0.5f;
  /// After an Ambient prepare(): the moved shapes' old and new places on screen, and
  /// where the shadows of those that cast one fall (their boxes swept along the light down to the
  /// lowest shape), in boxes of the frame; all of it when the light moved.
  const PixelArea& damage() const { return damage_; }
  /// The second half: draws what prepare() gathered, only inside `area` when given (a scissor
  /// box at a time).
  void draw(const std::optional<PixelArea>& area = std::nullopt);
  /// The light is placed again when the casters' bounds move by more than this (world units):
  /// a light that followed every bob of a parked car would move every shadow edge on screen.
  static constexpr float kLightSlack = 0.05f;
  const SceneStats& stats() const { return stats_; }

  /// The direction the light travels (towards the ground).
  static Vec3 lightDirection();

 private:
  struct Batch {
    const GpuMesh* mesh;
    std::vector<ShapeInstance> instances;
    bool casts;
    std::vector<bool> ambient;  // per instance
    bool rounded = false;       // a rounded box's mesh (cheap shadows cast it as a plain box)
  };
  /// What the comparison with the last frame needs of each staged instance.
  struct Staged {
    const GpuMesh* mesh;
    bool ambient;
    bool casts;   // casts a shadow (into the map itself or by its plain-box stand-in)
    bool mapped;  // drawn into the shadow map
    bool lit;     // drawn in the lit pass (a stand-in is not)
  };
  const GpuMesh& meshFor(const Shape& s);
  void collect(Runtime& rt);
  void addParticles(const ParticleEffect& fx);
  void placeLight();
  void drawShadowMap();
  size_t stage();
  /// For a drawing over boxes: each box's shapes (those whose screen box meets it), batch by
  /// batch in the staged order, into the culled buffer.
  void cull(const PixelArea& area);
  /// Everything besides the instances that decides the picture.
  struct View {
    bool camera = false;
    int width = 0, height = 0;
    Color background{0, 0, 0, 1};
    Mat4 viewProj{1};
    Mat4 lightViewProj{1};
    bool mirrored = false;
    bool shadows = false;
    friend bool operator==(const View&, const View&) = default;
  };

  std::unique_ptr<ShaderProgram> lit_, depth_;
  std::map<ShapeKind, std::unique_ptr<GpuMesh>> unitMeshes_;
  std::map<std::tuple<int, int, int, int>, std::unique_ptr<GpuMesh>> roundedMeshes_;
  std::vector<Batch> opaque_, transparent_;
  std::vector<ShapeInstance> staging_, drawnStaging_;
  std::vector<Staged> staged_;
  // Cheap shadows: rounded boxes cast as plain boxes of their size, after the batches in staging_.
  bool cheapShadows_ = false;
  std::vector<ShapeInstance> proxies_;
  std::vector<bool> proxyAmbient_;
  size_t proxyOffset_ = 0;
  std::vector<size_t> offsets_;
  // Each batch's mesh, instance count and shadow casting, as staged and as last drawn.
  std::vector<std::tuple<const GpuMesh*, size_t, bool>> layout_, drawnLayout_;
  View view_, drawnView_;
  bool haveDrawn_ = false;
  bool uploaded_ = false;     // the instance buffer holds staging_
  bool shadowFresh_ = false;  // the shadow map holds staging_'s casters from view_'s light
  gl::GLuint instanceBuffer_ = 0;
  gl::GLuint culledBuffer_ = 0;
  std::vector<ShapeInstance> culled_;
  std::vector<std::pair<size_t, int>> culledRuns_;  // per box, per batch: byte offset and count
  gl::GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 1024;
  Mat4 lightViewProj_{1};
  Vec3 boundsMin_{0}, boundsMax_{0};
  bool haveBounds_ = false;
  float floorY_ = 0;          // the lowest point of any shape
  Vec3 placedMin_{0}, placedMax_{0};  // the casters' bounds the light was placed for
  bool placed_ = false;
  float lightTexel_ = 0;      // a shadow map texel, world units
  PixelArea damage_;
  SceneStats stats_;
};

}  // namespace engine::render
