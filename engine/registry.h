#pragma once
// The type registry: each behaviour type's name, editor fields and callable methods.
//
// Registration sits next to each class, in a function the executables call at start-up:
//
//   void registerCarController(engine::TypeRegistry& r) {
//     r.add<CarController>("CarController")
//         .field("speed", &CarController::speed)
//         .field("path", &CarController::path)
//         .method("ResetCar", &CarController::ResetCar);
//   }
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/behaviour.h"
#include "engine/field_codec.h"

namespace engine {

/// The optional argument of a method bound to a button or a delayed call.
struct MethodArg {
  enum class Kind { None, Int, String } kind = Kind::None;
  int intValue = 0;
  std::string stringValue;
};

struct MethodInfo {
  using Call = std::function<void(Behaviour&, const MethodArg&)>;
  std::string name;
  MethodArg::Kind arg = MethodArg::Kind::None;
  Call call;
};

struct FieldInfo {
  using Read = std::function<void(Behaviour&, const nlohmann::json&, FieldContext&)>;
  /// Where in b `address` lies within this field: "" for the field itself, "[3]" for an element
  /// of a list field; nullopt when elsewhere. Error lines name a faulty field by it.
  using Locate = std::function<std::optional<std::string>(const Behaviour& b, const void* address)>;
  std::string name;
  Read read;
  Locate locate;
};

namespace detail {
template <class F>
std::optional<std::string> locateIn(const F& field, const void* address) {
  if (static_cast<const void*>(&field) == address) return std::string();
  if constexpr (requires { field.data(); field.size(); typename F::value_type; }) {
    for (size_t i = 0; i < field.size(); ++i)
      if (static_cast<const void*>(field.data() + i) == address) return "[" + std::to_string(i) + "]";
  }
  return std::nullopt;
}
}  // namespace detail

struct TypeInfo {
  std::string name;
  std::type_index type = std::type_index(typeid(void));
  std::function<Behaviour&(Object&)> addTo;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  const TypeInfo* base = nullptr;

  const FieldInfo* field(const std::string& n) const;
  const MethodInfo* method(const std::string& n) const;
  /// The name of the field of this type or its bases that holds `address` in `b` ("target",
  /// "cars[3]"); nullopt when none does.
  std::optional<std::string> fieldAt(const Behaviour& b, const void* address) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& field(const std::string& name, F T::*member) {
    info_.fields.push_back({name,
                            [member](Behaviour& b, const nlohmann::json& j, FieldContext& ctx) {
                              FieldCodec<F>::read(static_cast<T&>(b).*member, j, ctx);
                            },
                            [member](const Behaviour& b, const void* address) {
                              return detail::locateIn(static_cast<const T&>(b).*member, address);
                            }});
    return *this;
  }
  template <class B>
  TypeBuilder& method(const std::string& name, void (B::*fn)()) {
    info_.methods.push_back({name, MethodArg::Kind::None, [fn](Behaviour& b, const MethodArg&) { (static_cast<T&>(b).*fn)(); }});
    return *this;
  }
  template <class B>
  TypeBuilder& method(const std::string& name, void (B::*fn)(int)) {
    info_.methods.push_back({name, MethodArg::Kind::Int, [fn](Behaviour& b, const MethodArg& a) { (static_cast<T&>(b).*fn)(a.intValue); }});
    return *this;
  }
  template <class B>
  TypeBuilder& method(const std::string& name, void (B::*fn)(std::string)) {
    info_.methods.push_back(
        {name, MethodArg::Kind::String, [fn](Behaviour& b, const MethodArg& a) { (static_cast<T&>(b).*fn)(a.stringValue); }});
    return *this;
  }
  /// Fields and methods of a registered base type apply to this type too.
  TypeBuilder& inherits(const std::string& baseName);

 private:
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();

  template <class T>
  TypeBuilder<T> add(const std::string& name) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    if constexpr (std::is_abstract_v<T>) {
      info->addTo = [name](Object&) -> Behaviour& { throw SetupError("type " + name + " is abstract"); };
    } else {
      info->addTo = [](Object& o) -> Behaviour& { return o.add<T>(); };
    }
    return TypeBuilder<T>(insert(std::move(info)));
  }

  const TypeInfo* find(const std::string& name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<std::string> names() const;

 private:
  /// Registering a name again refills its entry in place, so types that inherit from it stay valid.
  TypeInfo& insert(std::unique_ptr<TypeInfo> info);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class T>
TypeBuilder<T>& TypeBuilder<T>::inherits(const std::string& baseName) {
  const TypeInfo* b = TypeRegistry::instance().find(baseName);
  if (!b) throw std::logic_error("base type " + baseName + " registered after " + info_.name);
  info_.base = b;
  return *this;
}

}  // namespace engine
