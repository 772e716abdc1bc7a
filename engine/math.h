#pragma once
// Vector and rotation types shared by the engine and the game, with the few helpers gameplay needs.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA, each channel 0..1.
using Color = glm::vec4;

/// "#rrggbb" (opaque) or "#rrggbbaa", hex digits of either case; empty for anything else.
std::optional<Color> colorFromHex(std::string_view text);
/// "#rrggbb" of a colour's red, green and blue, each channel clamped to 0..1 and rounded.
std::string hexOf(const Color& c);

/// Lengths (and other magnitudes) below this count as zero: no direction can be taken from them.
inline constexpr float kNearZero = 1e-6f;

/// Axes of a rotation. Forward is +Z, up +Y, right +X (left-handed view as a level designer sees it).
Vec3 forwardOf(const Quat& q);
Vec3 upOf(const Quat& q);
Vec3 rightOf(const Quat& q);

/// Moves p straight towards q by at most maxDistance, never past q.
Vec3 moveTowards(const Vec3& p, const Vec3& q, float maxDistance);
/// Rotation whose forward axis points along dir with the world's up as up. Identity for a zero vector.
Quat lookRotation(const Vec3& dir, const Vec3& up = Vec3(0, 1, 0));
/// Spherical interpolation with t clamped to 0..1.
Quat slerpClamped(const Quat& a, const Quat& b, float t);
/// a + (b - a) * t with t clamped to 0..1.
float lerpClamped(float a, float b, float t);
/// Rotation from Euler angles in degrees, applied Z, then X, then Y.
Quat fromEulerDegrees(const Vec3& degrees);
Vec3 toEulerDegrees(const Quat& q);

}  // namespace engine
