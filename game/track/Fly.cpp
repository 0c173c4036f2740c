/*
 * Looks up the vehicle and body once at start, then replaces only the vertical velocity.
 */
#include "game/track/Fly.h"

#include "engine/core/Transform.h"
#include "game/race/Vehicle.h"
#include "game/track/MotionBody.h"

RACER_REGISTER_COMPONENT(Fly);

void Fly::Describe(engine::TypeBuilder<Fly>& t) {
  t.Field("flightHeight", &Fly::flightHeight).Field("riseSpeed", &Fly::riseSpeed);
}

void Fly::OnStart() {
  vehicle = VehicleAbove(*this);
  body = VehicleBodyOf(*this);
}

void Fly::OnPhysicsStep() {
  engine::Rigidbody* rb = body.Get();
  Vehicle* v = vehicle.Get();
  if (!rb || !v) return;
  const float y = transform().position().y;
  const glm::vec3 velocity = rb->velocity();
  // With origin y 2, height 5, gain 5 and own y 6, the result is 5 * (2 + 5 - 6) = 5 upward.
  rb->SetVelocity({velocity.x, riseSpeed * (v->SwitchOrigin().y + flightHeight - y), velocity.z});
}
