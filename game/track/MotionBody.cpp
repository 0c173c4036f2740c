/*
 * Finds the rigid body of the vehicle above a behaviour, null when there is no vehicle, and turns
 * velocities into headings.
 */
#include "game/track/MotionBody.h"

#include <cmath>

#include "game/race/Vehicle.h"

Vehicle* VehicleAbove(const engine::Component& behaviour) { return behaviour.GetComponentInParent<Vehicle>(); }

engine::Rigidbody* VehicleBodyOf(const engine::Component& behaviour) {
  Vehicle* vehicle = VehicleAbove(behaviour);
  return vehicle ? vehicle->Body() : nullptr;
}

float HeadingDegrees(float vx, float vz) { return std::atan(vx / vz) * 57.29578f; }
