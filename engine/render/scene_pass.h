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
  enum class Change { None, Slight, Ambient, Other };
  /// The first half of draw(): what is to be drawn, gathered without touching GL. Ambient when
  /// only shapes under ambient objects (Object::inAmbient) moved, and the light with them; Slight
  /// when they moved less than kSlightPixels on screen (not worth a frame by themselves).
  Change prepare(Runtime& rt, int width, int height);
  static constexpr float kSlightPixels = 0.5f;
  /// The second half: draws what prepare() gathered, only inside `area` when given (a scissor).
  void draw(const std::optional<PixelBox>& area = std::nullopt);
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
  const GpuMesh& meshFor(const Shape& s);
  void collect(Runtime& rt);
  void addParticles(const ParticleEffect& fx);
  void placeLight();
  void drawShadowMap();
  size_t stage();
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
  std::vector<bool> stagedAmbient_;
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
  gl::GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 1024;
  Mat4 lightViewProj_{1};
  Vec3 boundsMin_{0}, boundsMax_{0};
  bool haveBounds_ = false;
  SceneStats stats_;
};

}  // namespace engine::render
