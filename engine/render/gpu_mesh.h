#pragma once
// A mesh uploaded to the GPU, drawn instanced: per-instance model matrix, normal matrix and colour.
#include <cstdint>

#include "engine/render/gl.h"
#include "engine/render/mesh.h"

namespace engine::render {

/// Per-instance data, laid out as the shape shaders read it (attributes 2..9).
struct ShapeInstance {
  Mat4 model;
  Vec4 color;
  Vec3 normal0, normal1, normal2;  ///< columns of the normal matrix
};

class GpuMesh {
 public:
  explicit GpuMesh(const MeshData& data);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  /// Draws `count` instances read from the bound-by-name instance buffer at byte offset `offset`.
  void drawInstanced(gl::GLuint instanceBuffer, size_t offset, int count) const;
  int indexCount() const { return indexCount_; }
  /// The box its vertices lie in, in its own space.
  Vec3 boundsMin() const { return lo_; }
  Vec3 boundsMax() const { return hi_; }

 private:
  gl::GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  int indexCount_ = 0;
  Vec3 lo_{0}, hi_{0};
};

}  // namespace engine::render
