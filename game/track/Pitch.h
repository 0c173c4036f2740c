#pragma once
// Noses the model up and down with the racer's climb angle, each physics
// step: the local x angle moves toward
//   target = -atan(v.y / v.z) in degrees
// by w = 50 * step length (clamped to 0..1) of the gap, the shorter way
// round; at the game's 0.02 s step w is 1 and the model takes the climb
// angle at once. Steps with v.z <= 0.001 leave the model alone.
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
