#pragma once
// What the scenery movers share: the curve they start with and the phase
// they read it at.
#include <cmath>

#include "engine/anim/AnimationCurve.h"

namespace scenery {

// Two flat keys at 0 over 0..1: no motion until the curve is edited.
inline engine::AnimationCurve FlatCurve() {
  return engine::AnimationCurve({engine::Keyframe(0, 0, 0, 0), engine::Keyframe(1, 0, 0, 0)});
}

// The curve at fmod(time / divisor, key count) * speed: the range read is
// the curve's number of keys, not its duration, so a curve of three keys
// is read over 0..3. An empty curve is 0 everywhere.
inline float AtPhase(const engine::AnimationCurve& curve, double time, int divisor, int speed) {
  const int keys = curve.length();
  if (keys == 0) return 0.0f;
  const double phase = std::fmod(time / divisor, static_cast<double>(keys)) * speed;
  return curve.Evaluate(static_cast<float>(phase));
}

inline void SetWrap(engine::AnimationCurve& curve, engine::CurveWrap wrap) {
  curve.preWrap = wrap;
  curve.postWrap = wrap;
}

}  // namespace scenery
