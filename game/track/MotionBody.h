#pragma once
// The rigid body the motion behaviours act on: the Body of the Vehicle on
// the behaviour's own object or among its ancestors, that is the racer's
// body once the racer has taken the vehicle into use.
#include "engine/core/Component.h"

namespace engine {
class Rigidbody;
}
class Vehicle;

Vehicle* VehicleAbove(const engine::Component& behaviour);
engine::Rigidbody* VehicleBodyOf(const engine::Component& behaviour);

// Heading of a velocity in degrees: atan(v.x / v.z), the single-argument
// arctangent, so it lies between -90 and 90 (the behaviours skip v.z <= 0.001).
float HeadingDegrees(float vx, float vz);
