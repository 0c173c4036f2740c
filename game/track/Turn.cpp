/*
 * Sets the model's yaw from the heading and its change since the last step handled, kept in
 * prevAngle.
 */
#include "game/track/Turn.h"

#include "engine/core/Transform.h"
#include "game/track/MotionBody.h"

RACER_REGISTER_COMPONENT(Turn);

void Turn::Describe(engine::TypeBuilder<Turn>& t) { t.Field("drift", &Turn::drift).Field("prevAngle", &Turn::prevAngle); }

void Turn::OnStart() { body = VehicleBodyOf(*this); }

void Turn::OnPhysicsStep() {
  engine::Rigidbody* rb = body.Get();
  if (!rb) return;
  const glm::vec3 v = rb->velocity();
  if (v.z <= 0.001f) return;
  const float heading = HeadingDegrees(v.x, v.z);
  const glm::vec3 e = engine::ToEulerDegrees(transform().localRotation());
  // With drift 0.5, a heading going from 10 to 14 gives yaw 14 + 4 * 0.5 = 16, two degrees past
  // the heading.
  transform().SetLocalRotation(engine::EulerDegrees({e.x, heading + (heading - prevAngle) * drift, e.z}));
  prevAngle = heading;
}
