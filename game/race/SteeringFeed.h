#pragma once
// Where the human racer's steering comes from, once per physics step: the
// joystick is read, the reading passes through here, and the result is what
// the racer is driven with. Nothing sits in between unless installed: a
// recording looks at each reading on its way, a replay hands back the
// recorded one instead, so the race is decided by the same values either way.
#include <functional>

struct SteeringReading {
  float steering = 0.0f;  // -1..1, the joystick's horizontal direction
  bool held = false;      // a finger (or the mouse) is on the stick
};

class SteeringFeed {
 public:
  using Tap = std::function<SteeringReading(const SteeringReading& read)>;

  // The reading the racer is to be driven with this step.
  static SteeringReading Pass(const SteeringReading& read);
  // One tap at a time; an empty one removes it.
  static void Install(Tap tap);
};
