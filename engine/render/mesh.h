#pragma once
// Triangle meshes of the shape kinds, built on the CPU (no GL here).
//
// Every mesh is centred on the origin with outward normals and counter-clockwise front faces
// (seen from outside, right-handed). Unit meshes fill a 1 x 1 x 1 box and are scaled by the
// shape's size; a rounded box is built at its real size because its corners must stay round.
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

MeshData makeUnitBox();
/// A box of `size` whose edges are rounded by `radius` (clamped to half the smallest extent);
/// `segments` steps per quarter circle.
MeshData makeRoundedBox(Vec3 size, float radius, int segments = 2);
/// Axis along Y, diameter 1, height 1, with caps.
MeshData makeUnitCylinder(int segments = 20);
/// Flat in XZ facing +Y.
MeshData makeUnitQuad();
/// A flat arrow pointing along +Z, 1 wide, 1 long, 1 thick.
MeshData makeUnitArrow();
/// Diameter 1.
MeshData makeUnitSphere(int slices = 24, int stacks = 16);

}  // namespace engine::render
