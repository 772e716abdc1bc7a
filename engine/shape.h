#pragma once
// Shape: the visible model of a scene object, a flat-coloured primitive the renderer draws with one
// directional light and ambient light. No graphics code here: the renderer reads these fields.
//
// Every kind is centred on its object and measured in its object's local units by `size`:
//   box, roundedBox  extents x, y, z; roundedBox rounds every edge by cornerRadius
//   cylinder         axis along local Y: diameter size.x across X, height size.y, diameter size.z across Z
//   quad             flat in the local XZ plane, facing +Y, size.x by size.z (size.y is ignored)
//   arrow            flat arrow in the XZ plane pointing along +Z (forward), size.x wide, size.z
//                    long, size.y thick
//   sphere           an ellipsoid filling the box of `size`
#include <string>

#include "engine/behaviour.h"
#include "engine/field_codec.h"

namespace engine {

class TypeRegistry;

enum class ShapeKind { Box, RoundedBox, Cylinder, Quad, Arrow, Sphere };

/// "box", "roundedBox", "cylinder", "quad", "arrow", "sphere".
const char* toString(ShapeKind k);
/// Parses the names above; false for anything else.
bool parseShapeKind(const std::string& s, ShapeKind& out);

/// Scene files name the kind: "kind": "roundedBox". Any other value is a FieldError listing them.
template <>
struct FieldCodec<ShapeKind> {
  static void read(ShapeKind& f, const nlohmann::json& j, FieldContext& ctx);
};

class Shape final : public Behaviour {
 public:
  Shape() : Behaviour(NoFrameCalls{}) {}
  ShapeKind kind = ShapeKind::Box;
  Vec3 size{1, 1, 1};
  Color color{1, 1, 1, 1};
  /// Roundness of a roundedBox's edges, in local units; clamped to half its smallest extent.
  float cornerRadius = 0.1f;
  /// Whether this shape darkens what lies under it in the light.
  bool castShadow = true;
};

/// Registers "Shape" with its fields kind, size, color, cornerRadius, castShadow.
void registerShapeTypes(TypeRegistry& registry);

}  // namespace engine
