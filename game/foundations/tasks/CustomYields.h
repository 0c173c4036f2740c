#pragma once
// Time-based waits for step sequences, in scaled game time unless asked:
//
//   co_yield std::make_shared<Orbek::CustomYields::Wait>(2.0f);
//   co_yield std::make_shared<Orbek::CustomYields::Lerp>(0.5f, 0.0f, 1.0f, [&](float v) { bar.fill = v; });
//
// The engine polls a wait once per frame; each poll adds that frame's time.
#include <functional>

#include "engine/core/Sequence.h"

namespace Orbek::CustomYields {

class CustomYield : public engine::WaitCondition {
 public:
  bool keepWaiting() { return KeepRunning(); }
  bool KeepWaiting() final { return KeepRunning(); }

 protected:
  virtual bool KeepRunning() = 0;
};

// Done on the first poll whose accumulated frame time reaches `duration`
// seconds; a duration <= 0 is done on the first poll.
class Wait : public CustomYield {
 public:
  explicit Wait(float duration, bool useUnscaledTime = false)
      : duration(duration), useUnscaledTime(useUnscaledTime) {}

 protected:
  bool KeepRunning() override;

 private:
  float timer = 0;
  float duration;  // seconds
  bool useUnscaledTime;
};

// Calls `action` each poll with a value eased linearly from `from` to `to`
// over `duration` seconds; the last poll delivers exactly `to`. A duration
// <= 0 is an ArgumentError "Duration must be bigger than zero.".
class Lerp : public CustomYield {
 public:
  using Action = std::function<void(float)>;
  Lerp(float duration, float from, float to, bool useUnscaledTime, Action action);
  Lerp(float duration, float from, float to, Action action) : Lerp(duration, from, to, false, std::move(action)) {}

 protected:
  bool KeepRunning() override;

 private:
  Action action;
  float duration;  // seconds
  bool useUnscaledTime;
  float from;
  float to;
  float timer = 0;
};

}  // namespace Orbek::CustomYields
