/*
 * Rotation, interpolation and colour text helpers without state of their own. The rotation
 * functions share one convention: forward is +Z, and Euler angles combine as Y * X * Z, which both
 * conversion directions must keep for a round trip to work.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec3 forwardOf(const Quat& q) { return q * Vec3(0, 0, 1); }
Vec3 upOf(const Quat& q) { return q * Vec3(0, 1, 0); }
Vec3 rightOf(const Quat& q) { return q * Vec3(1, 0, 0); }

Vec3 moveTowards(const Vec3& p, const Vec3& q, float maxDistance) {
  Vec3 d = q - p;
  float len = glm::length(d);
  // The zero test also covers a negative maxDistance, where the division below would otherwise be
  // by zero. From 0 towards 10 on one axis with maxDistance 3, the result is 3.
  if (len <= maxDistance || len == 0.0f) return q;
  return p + d / len * maxDistance;
}

Quat lookRotation(const Vec3& dir, const Vec3& up) {
  float len = glm::length(dir);
  if (len < kNearZero) return Quat(1, 0, 0, 0);
  Vec3 f = dir / len;
  Vec3 u = up;
  // Within about 0.8 degrees of the up axis the cross product below is too short to give a
  // reliable right axis, so Z stands in as up.
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = Vec3(0, 0, 1);
  Vec3 r = glm::normalize(glm::cross(u, f));
  // Recomputed so that the three axes are exactly perpendicular even when dir is tilted.
  u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

Quat fromEulerDegrees(const Vec3& d) {
  Vec3 r = glm::radians(d);
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 toEulerDegrees(const Quat& q) {
  // Inverse of fromEulerDegrees (Y * X * Z order).
  glm::mat3 m = glm::mat3_cast(q);
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, for which asin returns NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down, Y and Z turn about the same axis and only their combination can
    // be recovered. Z becomes 0 and Y takes it all: (90, 30, 10) comes back as (90, 20, 0), the
    // same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return glm::degrees(Vec3(x, y, z));
}

}  // namespace engine

namespace engine {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> colorFromHex(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  float channels[4] = {0, 0, 0, 1};
  // Seven characters give three pairs and leave alpha at 1; nine give four. "#ff8000" becomes 1,
  // 128/255, 0, 1.
  for (size_t i = 0; 1 + 2 * i < text.size(); ++i) {
    int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string hexOf(const Color& c) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (float v : {c.r, c.g, c.b}) {
    // Rounds to the nearest byte: 0.5 * 255 is 127.5, which becomes 128 and prints as "80".
    auto byte = static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

}  // namespace engine
