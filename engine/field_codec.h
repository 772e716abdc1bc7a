#pragma once
// How editor field values are read from scene files. Specialise FieldCodec<F> for a new field type.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Runtime;

/// A value in a scene file that does not fit its field.
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& what) : std::runtime_error(what) {}
};

/// What a codec may use while reading: resolution of object paths (after every object of the file
/// exists) and the runtime.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  /// Runs fn once all objects of the file exist; fn resolves paths with resolve().
  virtual void defer(std::function<void()> fn) = 0;
  /// Resolves a path written in the file. Throws FieldError when nothing is there.
  virtual Object& resolve(const std::string& path) = 0;
  virtual Runtime& runtime() = 0;
};

template <class F, class Enable = void>
struct FieldCodec;

namespace detail {
inline void expect(bool ok, const char* what) {
  if (!ok) throw FieldError(std::string("expected ") + what);
}
/// A number that a float holds (finite, within float's range).
inline float number(const nlohmann::json& j) {
  expect(j.is_number(), "a number");
  const double v = j.get<double>();
  expect(std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(), "a number within a float's range");
  return static_cast<float>(v);
}
/// A whole number that an int holds (never cut to its low bits).
inline int wholeNumber(const nlohmann::json& j) {
  expect(j.is_number_integer(), "an integer");
  const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                           : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                 j.get<std::int64_t>() <= std::numeric_limits<int>::max();
  expect(fits, "an integer from -2147483648 to 2147483647");
  return static_cast<int>(j.get<std::int64_t>());
}
template <int N>
glm::vec<N, float> vec(const nlohmann::json& j) {
  expect(j.is_array() && j.size() == N, N == 2 ? "an array of 2 numbers" : N == 3 ? "an array of 3 numbers" : "an array of 4 numbers");
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) v[i] = number(j[i]);
  return v;
}
/// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
Color color(const nlohmann::json& j);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static void read(bool& f, const nlohmann::json& j, FieldContext&) {
    detail::expect(j.is_boolean(), "true or false");
    f = j.get<bool>();
  }
};
template <>
struct FieldCodec<int> {
  static void read(int& f, const nlohmann::json& j, FieldContext&) {
    f = detail::wholeNumber(j);
  }
};
template <>
struct FieldCodec<float> {
  static void read(float& f, const nlohmann::json& j, FieldContext&) { f = detail::number(j); }
};
template <>
struct FieldCodec<std::string> {
  static void read(std::string& f, const nlohmann::json& j, FieldContext&) {
    detail::expect(j.is_string(), "a string");
    f = j.get<std::string>();
  }
};
template <>
struct FieldCodec<Vec2> {
  static void read(Vec2& f, const nlohmann::json& j, FieldContext&) { f = detail::vec<2>(j); }
};
template <>
struct FieldCodec<Vec3> {
  static void read(Vec3& f, const nlohmann::json& j, FieldContext&) { f = detail::vec<3>(j); }
};
template <>
struct FieldCodec<Vec4> {
  static void read(Vec4& f, const nlohmann::json& j, FieldContext&) { f = detail::color(j); }
};
/// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
  static void read(Quat& f, const nlohmann::json& j, FieldContext&) { f = fromEulerDegrees(detail::vec<3>(j)); }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(E& f, const nlohmann::json& j, FieldContext&) {
    f = static_cast<E>(detail::wholeNumber(j));
  }
};
template <class F>
struct FieldCodec<std::vector<F>> {
  static void read(std::vector<F>& f, const nlohmann::json& j, FieldContext& ctx) {
    detail::expect(j.is_array(), "an array");
    f.clear();
    f.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<F>::read(f[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
};

/// References are object paths; null leaves the reference unset.
template <>
struct FieldCodec<Ref<Object>> {
  static void read(Ref<Object>& f, const nlohmann::json& j, FieldContext& ctx) {
    if (j.is_null()) {
      f.reset();
      return;
    }
    detail::expect(j.is_string(), "an object path");
    std::string path = j.get<std::string>();
    Ref<Object>* target = &f;
    ctx.defer([target, path, &ctx] { *target = &ctx.resolve(path); });
  }
};
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<!std::is_same_v<T, Object>>> {
  static void read(Ref<T>& f, const nlohmann::json& j, FieldContext& ctx) {
    if (j.is_null()) {
      f.reset();
      return;
    }
    detail::expect(j.is_string(), "an object path");
    std::string path = j.get<std::string>();
    Ref<T>* target = &f;
    ctx.defer([target, path, &ctx] {
      Object& o = ctx.resolve(path);
      T* t = o.get<T>();
      if (!t) throw FieldError("object '" + path + "' has no component of the field's type");
      *target = t;
    });
  }
};

/// A list of references is an array of object paths, or {"childrenOf": path}: the children of
/// that object in child order (for a component type, the component on each child).
template <class T>
struct FieldCodec<std::vector<Ref<T>>> {
  static void read(std::vector<Ref<T>>& f, const nlohmann::json& j, FieldContext& ctx) {
    if (j.is_object()) {
      auto it = j.find("childrenOf");
      detail::expect(j.size() == 1 && it != j.end() && it->is_string(), "an array of object paths or {\"childrenOf\": path}");
      std::string path = it->get<std::string>();
      std::vector<Ref<T>>* target = &f;
      ctx.defer([target, path, &ctx] {
        Object& parent = ctx.resolve(path);
        target->clear();
        for (auto& child : parent.children()) {
          if constexpr (std::is_same_v<T, Object>) {
            target->emplace_back(child.get());
          } else {
            T* t = child->get<T>();
            if (!t) throw FieldError("child '" + child->name() + "' of '" + path + "' has no component of the field's type");
            target->emplace_back(t);
          }
        }
      });
      return;
    }
    detail::expect(j.is_array(), "an array of object paths or {\"childrenOf\": path}");
    f.clear();
    f.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<Ref<T>>::read(f[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
};

}  // namespace engine
