#pragma once
#include <stdexcept>
#include <string>

namespace engine {

/// A scene wiring fault met at run time: an unset or dead reference, an index out of range,
/// a missing component. Thrown only by checked accessors; the engine catches it at the boundary
/// of the operation it interrupted, writes one error line and carries on.
class SetupError : public std::runtime_error {
 public:
  explicit SetupError(const std::string& what) : std::runtime_error(what) {}
};

/// A checked Ref used while it is unset or its target is gone. It remembers which Ref it was, so
/// the error boundary can name the behaviour's field that holds it (see Runtime::guard).
class RefError : public SetupError {
 public:
  RefError(const void* ref, bool unset)
      : SetupError(unset ? "reference is not set" : "reference points at a destroyed object"), ref_(ref), unset_(unset) {}
  /// The address of the Ref that was used.
  const void* ref() const { return ref_; }
  /// True for a Ref never set; false for one whose target was destroyed or unloaded.
  bool unset() const { return unset_; }

 private:
  const void* ref_;
  bool unset_;
};

}  // namespace engine
