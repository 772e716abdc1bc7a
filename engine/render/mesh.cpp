/*
 * Builds the shape meshes as vertex and index lists. Builders emit corners in whatever winding is
 * convenient and set the normals correctly; orientTriangles then runs last and derives the winding
 * from those normals. Vertices are shared only where the normal is the same, so flat faces keep
 * hard edges while curved surfaces shade smoothly through radial normals.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Takes the corners in order around the quad and splits it along a-c into (a, b, c) and (a, c, d).
// The four vertices are new each time, so adjoining quads can have different normals.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {{a, n}, {b, n}, {c, n}, {d, n}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// Makes every triangle face the way its vertex normals point.
void orientTriangles(MeshData& m) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const MeshVertex& a = m.vertices[m.indices[i]];
    const MeshVertex& b = m.vertices[m.indices[i + 1]];
    const MeshVertex& c = m.vertices[m.indices[i + 2]];
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    // A negative dot product means the winding faces inward, and swapping two indices reverses it.
    // Triangles without area give zero and stay as they are.
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

}  // namespace

MeshData makeUnitBox() {
  MeshData m;
  for (int axis = 0; axis < 3; ++axis) {
    for (float s : {-1.0f, 1.0f}) {
      // The face lies at s * 0.5 along axis, and u and v are half edges along the other two axes.
      // For axis 0 and s = 1 the centre is (0.5, 0, 0) and the corners differ only in y and z. The
      // same corner order serves both signs, so one of the two faces comes out reversed until
      // orientTriangles runs.
      Vec3 n(0), u(0), v(0);
      n[axis] = s;
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      Vec3 c = n * 0.5f;
      addQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
  }
  orientTriangles(m);
  return m;
}

// Lays a grid over the six faces of the sharp box, then pulls each grid point onto the rounded
// surface. Size (4, 2, 2) with radius 0.5 gives inner (1.5, 0.5, 0.5); with 2 segments each axis
// has 6 coordinates, so a face has 36 vertices and the mesh 216.
MeshData makeRoundedBox(Vec3 size, float radius, int segments) {
  Vec3 half = glm::max(size * 0.5f, Vec3(1e-4f));
  float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
  // With practically no radius the scaled unit box will do. Its normals lie along the axes, so
  // scaling by a positive size leaves them correct.
  if (r < 1e-4f) {
    MeshData m = makeUnitBox();
    for (auto& v : m.vertices) v.position *= size;
    return m;
  }
  segments = std::max(1, segments);
  Vec3 inner = half - Vec3(r);
  // Grid coordinates along each axis: the corner arcs, sampled by angle, and the flat middle.
  auto coords = [&](int axis) {
    std::vector<float> c;
    // For inner 1.5, r 0.5 and 2 segments this gives -2, -1.854, -1.5 and the next loop 1.5,
    // 1.854, 2. When r equals the half extent, inner is 0 and the middle strip has no width, which
    // orientTriangles tolerates.
    for (int k = 0; k <= segments; ++k) c.push_back(-inner[axis] - r * std::cos(0.5f * kPi * k / segments));
    for (int k = 0; k <= segments; ++k) c.push_back(inner[axis] + r * std::sin(0.5f * kPi * k / segments));
    return c;
  };
  std::vector<float> axisCoords[3] = {coords(0), coords(1), coords(2)};
  MeshData m;
  for (int axis = 0; axis < 3; ++axis) {
    int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    const auto& us = axisCoords[ua];
    const auto& vs = axisCoords[va];
    for (float s : {-1.0f, 1.0f}) {
      auto base = static_cast<uint32_t>(m.vertices.size());
      for (float v : vs) {
        for (float u : us) {
          Vec3 p(0);
          p[axis] = s * half[axis];
          p[ua] = u;
          p[va] = v;
          // The nearest point of the inner box is the centre of the rounding, and the vertex goes
          // r away from it towards p. The corner (2, 1, 1) has core (1.5, 0.5, 0.5) and moves to
          // about (1.789, 0.789, 0.789). Neighbouring faces start from the same p along a shared
          // edge, so their positions and normals agree there.
          Vec3 core = glm::clamp(p, -inner, inner);
          Vec3 d = p - core;
          float len = glm::length(d);
          Vec3 n = len > kNearZero ? d / len : Vec3(0);
          if (len <= kNearZero) n[axis] = s;
          m.vertices.push_back({core + n * r, n});
        }
      }
      auto w = static_cast<uint32_t>(us.size());
      for (uint32_t j = 0; j + 1 < vs.size(); ++j) {
        for (uint32_t i = 0; i + 1 < w; ++i) {
          // Vertices are stored row by row, w to a row, so a + w is the point above a in the next
          // row of vs.
          uint32_t a = base + j * w + i;
          m.indices.insert(m.indices.end(), {a, a + 1, a + w + 1, a, a + w + 1, a + w});
        }
      }
    }
  }
  orientTriangles(m);
  return m;
}

MeshData makeUnitCylinder(int segments) {
  MeshData m;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
    // The quads do not share vertices, but neighbours compute the same radial normal at their
    // common edge, so the side shades as a smooth curve.
    Vec3 n0(std::cos(a0), 0, std::sin(a0)), n1(std::cos(a1), 0, std::sin(a1));
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {{n0 * 0.5f + Vec3(0, -0.5f, 0), n0},
                                         {n1 * 0.5f + Vec3(0, -0.5f, 0), n1},
                                         {n1 * 0.5f + Vec3(0, 0.5f, 0), n1},
                                         {n0 * 0.5f + Vec3(0, 0.5f, 0), n0}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  for (float s : {-1.0f, 1.0f}) {
    Vec3 n(0, s, 0);
    auto centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({Vec3(0, 0.5f * s, 0), n});
    // The ring repeats its first point at the end, so the fan below needs no wrap-around index.
    // With 20 segments a cap has 1 + 21 vertices, apart from those of the side because its normal
    // differs.
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * i / segments;
      m.vertices.push_back({Vec3(0.5f * std::cos(a), 0.5f * s, 0.5f * std::sin(a)), n});
    }
    for (int i = 0; i < segments; ++i)
      m.indices.insert(m.indices.end(), {centre, centre + 1 + i, centre + 2 + static_cast<uint32_t>(i)});
  }
  orientTriangles(m);
  return m;
}

MeshData makeUnitQuad() {
  MeshData m;
  // In this order the corners wind facing -Y; orientTriangles turns them to match the +Y normal.
  addQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
  orientTriangles(m);
  return m;
}

MeshData makeUnitArrow() {
  // Outline in XZ, counter-clockwise seen from above: a shaft and a head.
  const float shaft = 0.22f, neck = 0.05f;
  const Vec2 outline[] = {{-shaft, -0.5f}, {shaft, -0.5f}, {shaft, neck}, {0.5f, neck},
                          {0, 0.5f},       {-0.5f, neck},  {-shaft, neck}};
  const int n = 7;
  MeshData m;
  for (float s : {-1.0f, 1.0f}) {
    Vec3 normal(0, s, 0);
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Vec2& p : outline) m.vertices.push_back({Vec3(p.x, 0.5f * s, p.y), normal});
    // Shaft quad, then the head triangle.
    m.indices.insert(m.indices.end(), {base + 0, base + 1, base + 2, base + 0, base + 2, base + 6,
                                       base + 3, base + 4, base + 5});
  }
  // Each outline edge becomes a side wall. The first edge runs along +X at z = -0.5, so e = (0.44,
  // 0) and the normal is (0, 0, -1), away from the shaft.
  for (int i = 0; i < n; ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % n];
    Vec2 e = b - a;
    Vec3 normal = glm::normalize(Vec3(e.y, 0, -e.x));  // outward for this winding
    addQuad(m, Vec3(a.x, -0.5f, a.y), Vec3(b.x, -0.5f, b.y), Vec3(b.x, 0.5f, b.y), Vec3(a.x, 0.5f, a.y), normal);
  }
  orientTriangles(m);
  return m;
}

MeshData makeUnitSphere(int slices, int stacks) {
  MeshData m;
  // Each row repeats its first vertex as its last, so 24 x 16 gives 25 * 17 = 425 vertices and the
  // indices need no wrap. The first and last rows collapse onto the poles, which leaves
  // practically no area in one triangle of each quad there.
  for (int j = 0; j <= stacks; ++j) {
    float phi = kPi * j / stacks;
    for (int i = 0; i <= slices; ++i) {
      float theta = 2 * kPi * i / slices;
      Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      m.vertices.push_back({n * 0.5f, n});
    }
  }
  auto w = static_cast<uint32_t>(slices + 1);
  for (uint32_t j = 0; j < static_cast<uint32_t>(stacks); ++j) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i) {
      uint32_t a = j * w + i;
      m.indices.insert(m.indices.end(), {a, a + 1, a + w + 1, a, a + w + 1, a + w});
    }
  }
  orientTriangles(m);
  return m;
}

}  // namespace engine::render
