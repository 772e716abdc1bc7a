/*
 * Binds button clicks to registered behaviour methods by name. Loading reads a binding from JSON,
 * checks it against the type registry as far as it can, and defers the rest until the target
 * object can be resolved. resolveBinding() serves both that deferred check and each click, so the
 * two apply the same rules. A click looks the behaviour up afresh instead of keeping a pointer
 * from loading.
 */
#include "engine/ui/button.h"

#include "engine/runtime.h"

namespace engine {

namespace {

const char* describeKind(MethodArg::Kind k) {
  switch (k) {
    case MethodArg::Kind::None: return "no argument";
    case MethodArg::Kind::Int: return "an int argument";
    case MethodArg::Kind::String: return "a string argument";
  }
  return "?";
}

bool typeIs(const TypeInfo* t, const std::string& name) {
  // Walks from the type itself up through its bases, so a derived type satisfies a binding that
  // names its base.
  for (; t; t = t->base)
    if (t->name == name) return true;
  return false;
}

// The argument check shared by loading and calling; empty when the kinds match.
std::string argumentMismatch(const MethodInfo& m, const std::string& typeName, const MethodArg& arg) {
  // Kinds must match exactly: giving an int to a method without an argument is as much a mismatch
  // as leaving out a needed one.
  if (m.arg == arg.kind) return {};
  return "method '" + m.name + "' of " + typeName + " takes " + describeKind(m.arg) + ", the binding gives " +
         describeKind(arg.kind);
}

}  // namespace

ResolvedBinding resolveBinding(const ButtonBinding& binding, std::string& error) {
  Object* target = binding.target.get();
  if (!target) {
    error = binding.target.isSet() ? "target object is destroyed" : "target object is not set";
    return {};
  }
  const TypeRegistry& registry = TypeRegistry::instance();
  for (auto& owned : target->behaviours()) {
    Behaviour& b = *owned;
    // typeid on a reference gives the dynamic type, so the most derived class is looked up.
    const TypeInfo* t = registry.find(std::type_index(typeid(b)));
    if (!t || (!binding.type.empty() && !typeIs(t, binding.type))) continue;
    const MethodInfo* m = t->method(binding.method);
    if (!m) continue;
    error = argumentMismatch(*m, t->name, binding.arg);
    // The first behaviour with the method decides. A wrong argument ends the search even if a
    // later behaviour would fit.
    if (!error.empty()) return {};
    return {&b, m};
  }
  if (binding.type.empty())
    error = "no behaviour on '" + target->path() + "' has a method '" + binding.method + "'";
  else
    error = "object '" + target->path() + "' has no " + binding.type + " with a method '" + binding.method + "'";
  return {};
}

void FieldCodec<ButtonBinding>::read(ButtonBinding& f, const nlohmann::json& j, FieldContext& ctx) {
  detail::expect(j.is_object(), "a button binding {\"target\", \"method\", optional \"type\" and \"arg\"}");
  // Filled separately so that f stays untouched if parsing or the checks below throw.
  ButtonBinding b;
  std::string path;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const nlohmann::json& v = *it;
    if (k == "target") {
      if (!v.is_string()) throw FieldError("target: expected an object path");
      path = v.get<std::string>();
    } else if (k == "type") {
      if (!v.is_string()) throw FieldError("type: expected a behaviour type name");
      b.type = v.get<std::string>();
    } else if (k == "method") {
      if (!v.is_string()) throw FieldError("method: expected a method name");
      b.method = v.get<std::string>();
    } else if (k == "arg") {
      if (v.is_number_integer()) {
        b.arg.kind = MethodArg::Kind::Int;
        b.arg.intValue = v.get<int>();
      } else if (v.is_string()) {
        b.arg.kind = MethodArg::Kind::String;
        b.arg.stringValue = v.get<std::string>();
      } else if (!v.is_null()) {
        throw FieldError("arg: expected an integer or a string");
      }
    } else {
      throw FieldError("unknown key '" + k + "' in a button binding (target, type, method, arg)");
    }
  }
  if (!j.contains("target")) throw FieldError("button binding without a \"target\"");
  if (b.method.empty()) throw FieldError("button binding without a \"method\"");

  // What can be checked without the target object is checked now, the rest once it exists.
  if (!b.type.empty()) {
    const TypeInfo* t = TypeRegistry::instance().find(b.type);
    if (!t) throw FieldError("unknown behaviour type '" + b.type + "'");
    const MethodInfo* m = t->method(b.method);
    if (!m) throw FieldError(b.type + " has no method '" + b.method + "'");
    std::string mismatch = argumentMismatch(*m, t->name, b.arg);
    if (!mismatch.empty()) throw FieldError(mismatch);
  }
  f = b;
  // The deferred step writes through this address, so the binding must not move, for instance by
  // its vector growing, until that step has run.
  ButtonBinding* slot = &f;
  ctx.defer([slot, path, &ctx] {
    slot->target = &ctx.resolve(path);
    std::string error;
    if (!resolveBinding(*slot, error).behaviour) throw FieldError(error);
  });
}

bool Button::click() {
  if (!interactable || !activeAndEnabled()) return false;
  // A call may change the list (or the button); run the bindings as they were at the click.
  std::vector<ButtonBinding> bindings = onClick;
  Runtime& rt = runtime();
  for (const ButtonBinding& b : bindings) {
    std::string error;
    // Resolved just before its own call, because an earlier binding may have destroyed this target
    // or removed its behaviour.
    ResolvedBinding r = resolveBinding(b, error);
    if (!r.behaviour) {
      // Thrown inside the guard so that a failed lookup is handled by the same boundary as a
      // failing call.
      rt.guard(this, "button call", [&] { throw SetupError(error); });
      continue;
    }
    const MethodInfo* m = r.method;
    Behaviour* target = r.behaviour;
    rt.guard(target, "button call", [&] { m->call(*target, b.arg); });
  }
  // True means the click was accepted, even if some bindings failed.
  return true;
}

}  // namespace engine
