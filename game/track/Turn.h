#pragma once
// Yaws the model to the racer's direction of travel, each physics step, with
// an overshoot on heading changes that reads as drifting:
//   yaw = heading + (heading - previous heading) * drift
// where heading = atan(v.x / v.z) in degrees of the racer's world velocity.
// Steps with v.z <= 0.001 (standing, reversing) leave the model alone. The
// race camera follows the object that carries this.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody.h"

class Turn : public engine::Component {
 public:
  float drift = 0;      // overshoot factor on heading changes (0: yaw = heading)
  float prevAngle = 0;  // heading of the previous step, degrees

  void OnStart() override;
  void OnPhysicsStep() override;

  static void Describe(engine::TypeBuilder<Turn>& t);

 private:
  engine::Ref<engine::Rigidbody> body;
};
