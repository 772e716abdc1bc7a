#pragma once
// Keyframed transform animation.
//
// In a scene file:
//   { "type": "Animator", "loop": true, "speed": 1,
//     "tracks": [ { "path": "Body", "property": "position",
//                   "keys": [[0, 0, 0.3, 0], [0.5, 0, 0.34, 0], [1, 0, 0.3, 0]] } ] }
// "path" is relative to the animator's object ("" or omitted: the object itself). "property" is
// "position", "rotation" or "scale", all local. Each key is [time, x, y, z]; rotation keys are
// Euler degrees and blend along the shortest arc, so a full turn needs keys less than 180
// degrees apart. Key times are seconds, ascending.
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/field_codec.h"
#include "engine/ref.h"

namespace engine {

class TypeRegistry;

enum class AnimatedProperty { Position, Rotation, Scale };

struct AnimationKey {
  float time = 0;
  Vec3 value{0, 0, 0};
};

struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<AnimationKey> keys;

  /// Linear blend of the key values at time t, holding the first key before it and the last
  /// after it. A track without keys samples to zero (and the Animator leaves its target alone).
  Vec3 sample(float t) const;
  /// The same for rotation keys: the keys' Euler degrees as rotations, slerped.
  Quat sampleRotation(float t) const;
};

/// Plays its tracks in the every-frame phase with the scaled frame time x speed. Disabling the
/// behaviour holds the pose and the time; enabling it again carries on from there. A looping
/// animator that is enabled and active marks its object as ambient motion (Object::setAmbient).
class Animator final : public Behaviour {
 public:
  std::vector<AnimationTrack> tracks;
  /// Wraps around at the end; otherwise holds the last pose.
  bool loop = true;
  /// Negative plays backwards.
  float speed = 1;

  /// Seconds into the animation, 0..length().
  float time() const { return time_; }
  /// Jumps to a time (wrapped or clamped like playback) and applies the pose at once.
  void setTime(float t);
  /// The latest key time of all tracks.
  float length() const;
  /// A non-looping animation that reached its end (its start, when playing backwards).
  bool finished() const;
  /// Looks the track paths up again; call after changing `tracks` once started. Throws
  /// SetupError naming paths that lead nowhere (their tracks are then skipped).
  void bind();

  void onActivate() override;
  void onDeactivate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  void apply();
  float wrap(float t) const;
  std::vector<Ref<Object>> targets_;
  float time_ = 0;
  bool marked_ = false;  // it marked its object ambient
};

/// A track in a scene file, as above. Errors name the bad key or value.
template <>
struct FieldCodec<AnimationTrack> {
  static void read(AnimationTrack& f, const nlohmann::json& j, FieldContext& ctx);
};

/// Registers "Animator" with its fields tracks, loop, speed.
void registerAnimationTypes(TypeRegistry& registry);

}  // namespace engine
