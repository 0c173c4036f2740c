#pragma once
// A keyframed function of one float, evaluated with cubic Hermite segments.
// Content writes it as
//   {"keys": [[0, 1], [0.5, 0.8, -1, -1]], "preWrap": "Clamp", "postWrap": "Loop"}
// where a key is [time, value] or [time, value, inTangent, outTangent]
// (tangents in value units per time unit), or as the path of a curve asset
// file holding the same object.
//
// Keys given without tangents get smooth ones: the mean of the slopes to
// their neighbours, flattened at peaks and plateaus so that the curve does not
// overshoot a key the designer placed as a limit. A curve of two such keys is
// a straight line.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

enum class CurveWrap { Clamp, Loop, PingPong };

template <>
struct EnumNames<CurveWrap> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, CurveWrap> values[] = {
      {"Clamp", CurveWrap::Clamp}, {"Loop", CurveWrap::Loop}, {"PingPong", CurveWrap::PingPong}};
};

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
  bool smooth = true;    // tangents are computed from the neighbours

  Keyframe() = default;
  Keyframe(float t, float v) : time(t), value(v) {}
  Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out), smooth(false) {}
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
 public:
  CurveWrap preWrap = CurveWrap::Clamp;   // before the first key
  CurveWrap postWrap = CurveWrap::Clamp;  // after the last key

  AnimationCurve() = default;
  // Keys in any order; two keys at one time are an ArgumentError.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Constant(float startTime, float endTime, float value);
  static AnimationCurve Linear(float startTime, float startValue, float endTime, float endValue);
  // Flat at both ends: starts and stops gently.
  static AnimationCurve EaseInOut(float startTime, float startValue, float endTime, float endValue);

  // An empty curve is 0 everywhere; a curve of one key is that key's value.
  float Evaluate(float time) const;

  // Inserts in time order and returns the key's index, or -1 when a key
  // already sits at that time (the curve is left unchanged).
  int AddKey(const Keyframe& key);
  void RemoveKey(int index);  // ArgumentOutOfRangeError outside the keys
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // The asset this curve was read from, so that saving content keeps the
  // link; editing the keys drops it.
  const std::string& AssetPath() const { return assetPath_; }
  void SetAssetPath(std::string path) { assetPath_ = std::move(path); }

  friend bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
    return a.preWrap == b.preWrap && a.postWrap == b.postWrap && a.keys_ == b.keys_;
  }

 private:
  void RefreshSmoothTangents();
  float WrapTime(float time) const;

  std::vector<Keyframe> keys_;
  std::string assetPath_;
};

// Parses the content form; errors name `c`'s file and field and the key.
AnimationCurve ReadAnimationCurve(const Json& j, ReadContext& c);
Json WriteAnimationCurve(const AnimationCurve& curve);

template <>
struct FieldCodec<AnimationCurve> {
  static constexpr const char* kind = "curve";
  // An object as above, a bare list of keys, or the path of a curve asset.
  static void Read(AnimationCurve& v, const Json& j, ReadContext& c);
  static Json Write(const AnimationCurve& v, WriteContext&) {
    return v.AssetPath().empty() ? WriteAnimationCurve(v) : Json(v.AssetPath());
  }
};

}  // namespace engine
