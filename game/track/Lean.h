#pragma once
// Rolls the model into turns, each physics step: the roll eases toward
//   target = -lean * (heading - previous heading)
// by leanLerp * step length of the gap (not clamped), heading being
// atan(v.x / v.z) in degrees of the racer's world velocity. The roll is set
// as the world z angle, keeping the world x and y angles. Steps with
// v.z <= 0.001 leave the model alone.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody.h"

class Lean : public engine::Component {
 public:
  float lean = 0.2f;        // degrees of roll per degree of heading change per step
  float leanLerp = 1;       // blend rate of the roll, per second
  float prevAngle = 0;      // heading of the previous step, degrees
  float prevLeanAngle = 0;  // roll of the previous step, degrees

  void OnStart() override;
  void OnPhysicsStep() override;

  static void Describe(engine::TypeBuilder<Lean>& t);

 private:
  engine::Ref<engine::Rigidbody> body;
};
