#pragma once
// The headless player. It looks at the track ahead of the human racer and
// steers through the joystick exactly as a finger would: a press in the
// joystick's region, then drags left and right. On the screens after a race
// it taps the continue button. Deterministic: it reads only game state.
#include <glm/glm.hpp>
#include <optional>

namespace session {

class Autopilot {
 public:
  // Pushes this frame's pointer events into engine::Input (call before
  // Engine::Frame, as the window's event pump would).
  void Step();

  // Desired steering, -1..1, for a racer at `position` moving at `velocity`
  // toward a lane at x = `targetX` (exposed for tests).
  static float SteerToward(glm::vec3 position, glm::vec3 velocity, float targetX);

 private:
  void Steer();
  bool TapContinue();
  void Release();

  static constexpr int kFinger = 1;
  bool fingerDown_ = false;
  glm::vec2 pressAt_{0.0f};
  int tapCooldown_ = 0;  // frames before the next tap
};

}  // namespace session
