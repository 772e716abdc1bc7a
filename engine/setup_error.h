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

}  // namespace engine
