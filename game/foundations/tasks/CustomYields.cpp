/*
 * Waits polled once per frame: each poll adds the frame's scaled or unscaled delta to a timer, and
 * true keeps the sequence waiting.
 */
#include "game/foundations/tasks/CustomYields.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"

namespace Orbek::CustomYields {

namespace {
float FrameTime(bool unscaled) { return unscaled ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime(); }
}  // namespace

bool Wait::KeepRunning() {
  // Added before the test, so the first poll counts: with duration 0.5 and 0.2 s frames, the timer
  // reads 0.2, 0.4, 0.6 and the third poll ends the wait.
  timer += FrameTime(useUnscaledTime);
  return timer < duration;
}

Lerp::Lerp(float duration, float from, float to, bool useUnscaledTime, Action action)
    : action(std::move(action)), duration(duration), useUnscaledTime(useUnscaledTime), from(from), to(to) {
  if (duration <= 0) throw engine::ArgumentError("Duration must be bigger than zero.", "duration");
}

bool Lerp::KeepRunning() {
  timer += FrameTime(useUnscaledTime);
  if (timer < duration) {
    float t = std::clamp(timer / duration, 0.0f, 1.0f);
    if (action) action(from + (to - from) * t);
    return true;
  }
  if (action) action(to);
  return false;
}

}  // namespace Orbek::CustomYields
