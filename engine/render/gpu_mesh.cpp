/*
 * Uploads a triangle mesh once into static buffers and draws many copies of it per call. The
 * constructor records the vertex layout and index buffer in a vertex array, and each draw then
 * points the per-instance attributes at the caller's buffer. Construction, drawing and destruction
 * all need a current GL context.
 */
#include "engine/render/gpu_mesh.h"

namespace engine::render {

GpuMesh::GpuMesh(const MeshData& data) : indexCount_(static_cast<int>(data.indices.size())) {
  // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from it;
  // an empty mesh keeps the zero box.
  if (!data.vertices.empty()) lo_ = hi_ = data.vertices.front().position;
  for (const MeshVertex& v : data.vertices) {
    lo_ = glm::min(lo_, v.position);
    hi_ = glm::max(hi_, v.position);
  }
  gl::genVertexArrays(1, &vao_);
  gl::genBuffers(1, &vertexBuffer_);
  gl::genBuffers(1, &indexBuffer_);
  gl::bindVertexArray(vao_);
  gl::bindBuffer(gl::kArrayBuffer, vertexBuffer_);
  gl::bufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), gl::kStaticDraw);
  gl::enableVertexAttribArray(0);
  gl::vertexAttribPointer(0, 3, gl::kFloat, gl::kFalse, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  gl::enableVertexAttribArray(1);
  gl::vertexAttribPointer(1, 3, gl::kFloat, gl::kFalse, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  // The vertex array stores this binding, so it has to be made while vao_ is bound; drawInstanced
  // relies on it.
  gl::bindBuffer(gl::kElementArrayBuffer, indexBuffer_);
  gl::bufferData(gl::kElementArrayBuffer, static_cast<gl::GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), gl::kStaticDraw);
  // Divisor 1 advances these once per instance. Their pointers wait for drawInstanced, which is
  // given the instance buffer.
  for (gl::GLuint a = 2; a <= 9; ++a) {
    gl::enableVertexAttribArray(a);
    gl::vertexAttribDivisor(a, 1);
  }
  gl::bindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  gl::deleteVertexArrays(1, &vao_);
  gl::deleteBuffers(1, &vertexBuffer_);
  gl::deleteBuffers(1, &indexBuffer_);
}

void GpuMesh::drawInstanced(gl::GLuint instanceBuffer, size_t offset, int count) const {
  if (count <= 0) return;
  gl::bindVertexArray(vao_);
  gl::bindBuffer(gl::kArrayBuffer, instanceBuffer);
  auto at = [offset](size_t field) { return reinterpret_cast<const void*>(offset + field); };
  const auto stride = static_cast<gl::GLsizei>(sizeof(ShapeInstance));
  // A matrix attribute takes one location per column, so column 2 goes to attribute 4.
  for (int c = 0; c < 4; ++c)
    gl::vertexAttribPointer(2 + c, 4, gl::kFloat, gl::kFalse, stride, at(offsetof(ShapeInstance, model) + c * sizeof(Vec4)));
  gl::vertexAttribPointer(6, 4, gl::kFloat, gl::kFalse, stride, at(offsetof(ShapeInstance, color)));
  gl::vertexAttribPointer(7, 3, gl::kFloat, gl::kFalse, stride, at(offsetof(ShapeInstance, normal0)));
  gl::vertexAttribPointer(8, 3, gl::kFloat, gl::kFalse, stride, at(offsetof(ShapeInstance, normal1)));
  gl::vertexAttribPointer(9, 3, gl::kFloat, gl::kFalse, stride, at(offsetof(ShapeInstance, normal2)));
  gl::drawElementsInstanced(gl::kTriangles, indexCount_, gl::kUnsignedInt, nullptr, count);
  gl::bindVertexArray(0);
}

}  // namespace engine::render
