/*
 * Looks up the rigid body once at start, keeps it for Body(), and writes both tuning values to it;
 * without a body nothing is set.
 */
#include "game/track/MassCenter.h"

RACER_REGISTER_COMPONENT(MassCenter);

void MassCenter::Describe(engine::TypeBuilder<MassCenter>& t) {
  t.Field("centerOfMass", &MassCenter::centerOfMass).Field("maxAngularVelocity", &MassCenter::maxAngularVelocity);
}

void MassCenter::OnStart() {
  rb = GetComponentInParent<engine::Rigidbody>();
  engine::Rigidbody* body = rb.Get();
  if (!body) return;
  body->SetCenterOfMass(centerOfMass);
  body->SetMaxAngularVelocity(maxAngularVelocity);
}
