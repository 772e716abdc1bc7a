#pragma once
// `RewardUserDelegate`: the callback a screen hands to `MediationHandler::ShowRewardedVideo`,
// called when the player has earned the reward.
//
// It holds its target behaviour through a weak handle, never a raw pointer: a reward that arrives
// after the target's screen was unloaded (or the target destroyed) does nothing and touches no
// freed memory. Copies share the same target and method.
#include <concepts>
#include <functional>
#include <typeindex>
#include <typeinfo>

#include "engine/behaviour.h"
#include "engine/ref.h"

class RewardUserDelegate {
 public:
  /// An empty delegate: calling it does nothing.
  RewardUserDelegate() = default;

  /// Binds `method` of `target`. Only the weak handle and the member pointer are kept.
  template <class T>
    requires std::derived_from<T, engine::Behaviour>
  RewardUserDelegate(T& target, void (T::*method)())
      : target_(&target),
        call_([method](engine::Behaviour& b) { (static_cast<T&>(b).*method)(); }),
        same_([method](std::type_index type, const void* other) {
          using Method = void (T::*)();
          return type == std::type_index(typeid(Method)) && *static_cast<const Method*>(other) == method;
        }) {}

  /// When the target is still alive, runs its method inside the runtime's error boundary (as the
  /// operation "reward callback": a wiring fault inside writes one error line and is swallowed)
  /// and returns true. An empty delegate or a dead target: does nothing, returns false.
  bool operator()() const;

  /// A target was bound (it may have died since).
  bool bound() const { return target_.isSet(); }
  /// The bound target is alive, so a call would reach it.
  explicit operator bool() const { return static_cast<bool>(target_); }
  /// The bound target while it is alive, else null.
  engine::Behaviour* target() const { return target_.get(); }
  /// Whether the bound method is `method` (whatever the target's state).
  template <class T>
  bool bindsTo(void (T::*method)()) const {
    return same_ && same_(std::type_index(typeid(method)), &method);
  }

 private:
  engine::Ref<engine::Behaviour> target_;
  std::function<void(engine::Behaviour&)> call_;
  std::function<bool(std::type_index, const void*)> same_;
};
