#pragma once
// A clickable UI element and the method bindings it calls when clicked.
//
// In scene files:
//   "onClick": [ { "target": "GameManager", "method": "KR_Next" },
//                { "target": "Menu", "type": "VX_MenuManager", "method": "LevelBtn", "arg": 3 } ]
// "target" is an object path (resolved like any reference); "type" optionally names the
// registered behaviour type to call on it (a type registered as inheriting it also fits), and
// without it the first behaviour of the object whose registered type has the method is called;
// "method" is a registered method; "arg" an integer or a string when the method takes one. Loading checks that the type and method exist and that the argument
// fits the method; a mismatch is a FieldError and rejects the file.
#include <string>
#include <vector>

#include "engine/field_codec.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace engine {

/// One call a button makes when clicked.
struct ButtonBinding {
  Ref<Object> target;
  std::string type;  ///< registered behaviour type name; empty: any behaviour with the method
  std::string method;
  MethodArg arg;
};

template <>
struct FieldCodec<ButtonBinding> {
  static void read(ButtonBinding& f, const nlohmann::json& j, FieldContext& ctx);
};

/// The behaviour on `target` a binding calls, and its method. On failure returns {null, null} and
/// says why in `error` (object gone, no such behaviour or method, argument of the wrong kind).
struct ResolvedBinding {
  Behaviour* behaviour = nullptr;
  const MethodInfo* method = nullptr;
};
ResolvedBinding resolveBinding(const ButtonBinding& binding, std::string& error);

class Button : public Behaviour {
 public:
  /// Editor field "interactable": a button that is not interactable is neither pressed nor
  /// clicked, and still blocks the pointer like any hit graphic.
  bool interactable = true;
  /// Editor field "onClick": called in order on every click.
  std::vector<ButtonBinding> onClick;

  /// The pointer went down on this button and is still held (the drawer shows it pressed).
  bool pressed() const { return pressed_; }

  /// Clicks from code: runs every binding in order, each through the runtime's error boundary
  /// ("button call"), so a failing binding writes one error line and the rest still run.
  /// Does nothing and returns false when the button is not interactable or not active and enabled.
  bool click();

  void onDeactivate() override { pressed_ = false; }

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace engine
