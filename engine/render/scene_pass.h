#pragma once
// The 3D part of a frame: every active Shape (and particle) drawn through the main camera, with
// one directional light, soft ambient light and a shadow map.
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/render/gpu_mesh.h"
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
  ScenePass();
  ~ScenePass();

  /// Clears the bound framebuffer (viewport 0,0,width,height) to the main camera's background and
  /// draws the scene through exactly that camera's view and projection for the aspect
  /// width / height. Without a camera it clears to a dark grey. Leaves depth testing off.
  void draw(Runtime& rt, int width, int height);
  const SceneStats& stats() const { return stats_; }

  /// The direction the light travels (towards the ground).
  static Vec3 lightDirection();

 private:
  struct Batch {
    const GpuMesh* mesh;
    std::vector<ShapeInstance> instances;
    bool casts;
  };
  const GpuMesh& meshFor(const Shape& s);
  void collect(Runtime& rt);
  void addParticles(const ParticleEffect& fx);
  void drawShadowMap();
  size_t upload();

  std::unique_ptr<ShaderProgram> lit_, depth_;
  std::map<ShapeKind, std::unique_ptr<GpuMesh>> unitMeshes_;
  std::map<std::tuple<int, int, int, int>, std::unique_ptr<GpuMesh>> roundedMeshes_;
  std::vector<Batch> opaque_, transparent_;
  std::vector<ShapeInstance> staging_;
  std::vector<size_t> offsets_;
  gl::GLuint instanceBuffer_ = 0;
  gl::GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 1024;
  Mat4 lightViewProj_{1};
  Vec3 boundsMin_{0}, boundsMax_{0};
  bool haveBounds_ = false;
  SceneStats stats_;
};

}  // namespace engine::render
