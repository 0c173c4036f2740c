#pragma once
// Noses the model up and down with the racer's climb angle, each physics
// step: with target = -atan(v.y / v.z) in degrees and the model's x angle
// `current`, the new angle is
//   target + (current - target) * w,   w = 50 * step length, clamped to 0..1
// with the gap taken the short way round (350 and 10 are 20 apart, not 340).
// w is the share of the current angle that is kept: a short step (say
// 0.005 s, w 0.25) follows the climb closely, while at the game's 0.02 s
// step w is 1 and the model keeps the angle it has. Steps with
// v.z <= 0.001 leave the model alone.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody.h"

class Pitch : public engine::Component {
 public:
  void OnStart() override;
  void OnPhysicsStep() override;

  // The x angle after one step from `current` toward `target` (degrees,
  // either in 0..360 or -180..180) with a step of `stepLength` seconds.
  static float Blend(float current, float target, float stepLength);

  static void Describe(engine::TypeBuilder<Pitch>& t) {}

 private:
  engine::Ref<engine::Rigidbody> body;
};
