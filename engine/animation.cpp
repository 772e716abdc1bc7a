/*
 * Samples keyframe tracks and writes the results into the local transforms of objects found by
 * path. Each update moves the time on by the scaled frame time multiplied by the speed, wraps or
 * clamps it, then poses every track at that one time. Paths are resolved into references
 * beforehand, so playback itself does no lookups. The scene-file reader refuses descending key
 * times, because sampling finds its keys by binary search.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/registry.h"

namespace engine {

namespace {

struct Segment {
  size_t from;
  size_t to;
  float u;
};

// The two keys around t and how far t is between them; keys are not empty.
Segment segmentAt(const std::vector<AnimationKey>& keys, float t) {
  // The two end cases come first so that the search below lands on a key that has another before
  // it, which makes `to - 1` valid.
  if (t <= keys.front().time) return {0, 0, 0};
  if (t >= keys.back().time) return {keys.size() - 1, keys.size() - 1, 0};
  // Finds the first key later than t. With keys at 0, 0.5 and 1, t = 0.6 gives from 1, to 2 and u
  // 0.2. Where two keys share a time, the later one is taken at that instant, so the value jumps.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimationKey& k) { return v < k.time; });
  size_t to = static_cast<size_t>(it - keys.begin());
  size_t from = to - 1;
  float span = keys[to].time - keys[from].time;
  return {from, to, span > 0 ? (t - keys[from].time) / span : 1.0f};
}

}  // namespace

Vec3 AnimationTrack::sample(float t) const {
  if (keys.empty()) return Vec3(0);
  Segment s = segmentAt(keys, t);
  return glm::mix(keys[s.from].value, keys[s.to].value, s.u);
}

Quat AnimationTrack::sampleRotation(float t) const {
  if (keys.empty()) return Quat(1, 0, 0, 0);
  Segment s = segmentAt(keys, t);
  Quat a = fromEulerDegrees(keys[s.from].value);
  if (s.from == s.to) return a;
  return slerpClamped(a, fromEulerDegrees(keys[s.to].value), s.u);
}

// Key times ascend, so a track's last key is its latest. Shorter tracks hold their last pose until
// the longest one ends.
float Animator::length() const {
  float l = 0;
  for (auto& t : tracks)
    if (!t.keys.empty()) l = std::max(l, t.keys.back().time);
  return l;
}

float Animator::wrap(float t) const {
  const float l = length();
  // A zero length would make fmod below return NaN.
  if (l <= 0) return 0;
  if (!loop) return std::clamp(t, 0.0f, l);
  t = std::fmod(t, l);
  // fmod keeps the sign of t: with length 2, -0.5 stays -0.5 and becomes 1.5 here, which lets
  // backward playback loop.
  return t < 0 ? t + l : t;
}

bool Animator::finished() const {
  if (loop) return false;
  // The clamp in wrap() lands exactly on the end, so these comparisons are reached. Speed 0 counts
  // as forwards.
  return speed >= 0 ? time_ >= length() : time_ <= 0;
}

void Animator::setTime(float t) {
  time_ = wrap(t);
  apply();
}

void Animator::bind() {
  // Sized before any lookup, so even after the throw below the counts match and apply() skips the
  // missing targets instead of binding again.
  targets_.assign(tracks.size(), Ref<Object>());
  std::string missing;
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (Object* o = object().find(tracks[i].path))
      targets_[i] = o;
    else
      missing += (missing.empty() ? "'" : ", '") + tracks[i].path + "'";
  }
  if (!missing.empty()) throw SetupError("animation track paths lead to no object: " + missing);
}

void Animator::apply() {
  // Covers setTime() before onStart(). Only the count is compared, so a path edited in place keeps
  // its old target until bind() is called.
  if (targets_.size() != tracks.size()) bind();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const AnimationTrack& track = tracks[i];
    Object* o = targets_[i].get();
    if (!o || track.keys.empty()) continue;
    Transform& tr = o->transform();
    switch (track.property) {
      case AnimatedProperty::Position: tr.setLocalPosition(track.sample(time_)); break;
      case AnimatedProperty::Rotation: tr.setLocalRotation(track.sampleRotation(time_)); break;
      case AnimatedProperty::Scale: tr.setLocalScale(track.sample(time_)); break;
    }
  }
}

void Animator::onActivate() {
  // Remembers the choice made at activation, so onDeactivate() clears the mark even if `loop` has
  // changed since.
  marked_ = loop;
  if (marked_) object().setAmbient(true);
}

void Animator::onDeactivate() {
  if (marked_) object().setAmbient(false);
  marked_ = false;
}

void Animator::onStart() { bind(); }

void Animator::onUpdate() {
  time_ = wrap(time_ + deltaTime() * speed);
  apply();
}

void FieldCodec<AnimationTrack>::read(AnimationTrack& f, const nlohmann::json& j, FieldContext&) {
  detail::expect(j.is_object(), "an animation track object");
  // Starts from defaults so that omitted members do not keep values from an earlier read.
  f = AnimationTrack{};
  bool hasKeys = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const nlohmann::json& v = *it;
    if (k == "path") {
      detail::expect(v.is_string(), "a string path");
      f.path = v.get<std::string>();
    } else if (k == "property") {
      detail::expect(v.is_string(), "\"position\", \"rotation\" or \"scale\"");
      const std::string p = v.get<std::string>();
      if (p == "position")
        f.property = AnimatedProperty::Position;
      else if (p == "rotation")
        f.property = AnimatedProperty::Rotation;
      else if (p == "scale")
        f.property = AnimatedProperty::Scale;
      else
        throw FieldError("unknown animated property '" + p + "' (position, rotation or scale)");
    } else if (k == "keys") {
      detail::expect(v.is_array(), "an array of keys");
      hasKeys = true;
      for (size_t i = 0; i < v.size(); ++i) {
        const std::string at = "keys[" + std::to_string(i) + "]: ";
        const nlohmann::json& key = v[i];
        if (!key.is_array() || key.size() != 4 || !std::all_of(key.begin(), key.end(), [](auto& n) { return n.is_number(); }))
          throw FieldError(at + "expected [time, x, y, z]");
        AnimationKey ak{key[0].get<float>(), Vec3(key[1].get<float>(), key[2].get<float>(), key[3].get<float>())};
        if (!std::isfinite(ak.time) || ak.time < 0) throw FieldError(at + "time must be 0 or more");
        // Equal times pass, which allows an instant jump between two values.
        if (!f.keys.empty() && ak.time < f.keys.back().time) throw FieldError(at + "key times must ascend");
        f.keys.push_back(ak);
      }
    } else {
      throw FieldError("unknown track key '" + k + "' (path, property, keys)");
    }
  }
  // An empty array is accepted; only a missing member is an error.
  if (!hasKeys) throw FieldError("track without \"keys\"");
}

void registerAnimationTypes(TypeRegistry& registry) {
  registry.add<Animator>("Animator")
      .field("tracks", &Animator::tracks)
      .field("loop", &Animator::loop)
      .field("speed", &Animator::speed);
}

}  // namespace engine
