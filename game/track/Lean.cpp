/*
 * Tilts the model by comparing the racer's heading with that of the step before. prevAngle and
 * prevLeanAngle carry the state between steps.
 */
#include "game/track/Lean.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/track/MotionBody.h"

RACER_REGISTER_COMPONENT(Lean);

void Lean::Describe(engine::TypeBuilder<Lean>& t) {
  t.Field("lean", &Lean::lean)
      .Field("leanLerp", &Lean::leanLerp)
      .Field("prevAngle", &Lean::prevAngle)
      .Field("prevLeanAngle", &Lean::prevLeanAngle);
}

void Lean::OnStart() { body = VehicleBodyOf(*this); }

void Lean::OnPhysicsStep() {
  engine::Rigidbody* rb = body.Get();
  if (!rb) return;
  const glm::vec3 v = rb->velocity();
  if (v.z <= 0.001f) return;
  const float heading = HeadingDegrees(v.x, v.z);
  const float target = -lean * (heading - prevAngle);
  // With lean 0.2, leanLerp 1 and a 0.02 s step, a heading going from 0 to 10 gives target -2, and
  // a roll of 0 becomes -0.04.
  const float roll = prevLeanAngle + (target - prevLeanAngle) * (leanLerp * engine::Time::FixedDeltaTime());
  const glm::vec3 e = engine::ToEulerDegrees(transform().rotation());
  transform().SetRotation(engine::EulerDegrees({e.x, e.y, roll}));
  prevAngle = heading;
  prevLeanAngle = roll;
}
