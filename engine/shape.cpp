/*
 * Maps shape kinds to and from their names in scene files, and registers Shape's fields so the
 * scene loader can set them by name.
 */
#include "engine/shape.h"

#include <array>
#include <utility>

#include "engine/registry.h"

namespace engine {

namespace {
// Shared by both conversions and the error text. A new kind needs a row here and a larger array
// size; without one, toString answers "box" for it and parsing refuses its name.
constexpr std::array<std::pair<ShapeKind, const char*>, 6> kKindNames{{
    {ShapeKind::Box, "box"},
    {ShapeKind::RoundedBox, "roundedBox"},
    {ShapeKind::Cylinder, "cylinder"},
    {ShapeKind::Quad, "quad"},
    {ShapeKind::Arrow, "arrow"},
    {ShapeKind::Sphere, "sphere"},
}};
}  // namespace

const char* toString(ShapeKind k) {
  for (auto& [kind, name] : kKindNames)
    if (kind == k) return name;
  return "box";
}

// Matching is case-sensitive, and out keeps its value on failure.
bool parseShapeKind(const std::string& s, ShapeKind& out) {
  for (auto& [kind, name] : kKindNames) {
    if (s == name) {
      out = kind;
      return true;
    }
  }
  return false;
}

void FieldCodec<ShapeKind>::read(ShapeKind& f, const nlohmann::json& j, FieldContext&) {
  if (j.is_string() && parseShapeKind(j.get<std::string>(), f)) return;
  std::string names;
  // Builds the list from the table, so the message follows it.
  for (auto& entry : kKindNames) names += std::string(names.empty() ? "" : ", ") + entry.second;
  throw FieldError("expected one of " + names);
}

void registerShapeTypes(TypeRegistry& registry) {
  registry.add<Shape>("Shape")
      .field("kind", &Shape::kind)
      .field("size", &Shape::size)
      .field("color", &Shape::color)
      .field("cornerRadius", &Shape::cornerRadius)
      .field("castShadow", &Shape::castShadow);
}

}  // namespace engine
