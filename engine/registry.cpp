/*
 * Looks up what was registered about behaviour types, adds entries to it, and turns JSON into
 * colours. The registry owns the type entries by name, and a second index by C++ type points into
 * those same entries. Lookups of fields and methods walk from a type through its chain of bases,
 * so a derived type's member hides a base member of the same name.
 */
#include "engine/registry.h"

#include <charconv>
#include <cstdio>

namespace engine {

const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

std::optional<std::string> TypeInfo::fieldAt(const Behaviour& b, const void* address) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.locate)
        if (std::optional<std::string> at = f.locate(b, address)) return f.name + *at;
  return std::nullopt;
}

const MethodInfo* TypeInfo::method(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
  auto it = byName_.find(info->name);
  TypeInfo* entry = nullptr;
  if (it != byName_.end()) {
    entry = it->second.get();
    // The old type key goes before the move overwrites entry->type; otherwise a name registered
    // again for another C++ type would leave its old type pointing at this entry.
    byType_.erase(entry->type);
    *entry = std::move(*info);  // start-up code may run twice in tests; the address stays
  } else {
    entry = info.get();
    byName_[entry->name] = std::move(info);
  }
  byType_[entry->type] = entry;
  return *entry;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : byName_) out.push_back(n);
  return out;
}

namespace detail {

Color color(const nlohmann::json& j) {
  if (j.is_string()) {
    std::optional<Color> c = colorFromHex(j.get<std::string>());
    if (!c) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return *c;
  }
  expect(j.is_array() && (j.size() == 3 || j.size() == 4), "a colour \"#rrggbb\" or an array of 3 or 4 numbers");
  // Three numbers leave alpha at 1, so [0.5, 0, 0] becomes (0.5, 0, 0, 1).
  Color c(number(j[0]), number(j[1]), number(j[2]), j.size() == 4 ? number(j[3]) : 1.0f);
  return c;
}

}  // namespace detail
}  // namespace engine
