#pragma once
// Holds a flying vehicle at flightHeight above the gate where it was taken,
// each physics step, by setting the racer's vertical velocity to
//   riseSpeed * (SwitchOrigin.y + flightHeight - own world y)
// (a proportional height control: the further off, the faster it climbs or
// sinks). A vehicle in place from the level start has a zero switch origin
// and holds flightHeight above world height 0. Horizontal motion stays the
// vehicle's own.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody.h"

class Vehicle;

class Fly : public engine::Component {
 public:
  float flightHeight = 5;  // cruising height above the switch origin, world units
  float riseSpeed = 5;     // gain of the height control, per second

  void OnStart() override;
  void OnPhysicsStep() override;

  static void Describe(engine::TypeBuilder<Fly>& t);

 private:
  engine::Ref<Vehicle> vehicle;
  engine::Ref<engine::Rigidbody> body;
};
