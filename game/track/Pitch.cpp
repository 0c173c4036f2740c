#include "game/track/Pitch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/track/MotionBody.h"

RACER_REGISTER_COMPONENT(Pitch);

void Pitch::OnStart() { body = VehicleBodyOf(*this); }

float Pitch::Blend(float current, float target, float stepLength) {
  const float w = std::clamp(50.0f * stepLength, 0.0f, 1.0f);
  // The angle as the engine reports it (0..360) against a target in
  // -90..90: without the wrap a nose 10 degrees down (350) aiming level
  // would swing up and over through 180.
  float gap = std::fmod(current - target, 360.0f);
  if (gap > 180.0f) gap -= 360.0f;
  if (gap < -180.0f) gap += 360.0f;
  return target + gap * w;
}

void Pitch::OnPhysicsStep() {
  engine::Rigidbody* rb = body.Get();
  if (!rb) return;
  const glm::vec3 v = rb->velocity();
  if (v.z <= 0.001f) return;
  const float target = -std::atan(v.y / v.z) * 57.29578f;
  const glm::vec3 e = engine::ToEulerDegrees(transform().localRotation());
  const float current = e.x < 0 ? e.x + 360.0f : e.x;  // 0..360, as an editor shows it
  transform().SetLocalRotation(engine::EulerDegrees({Blend(current, target, engine::Time::FixedDeltaTime()), e.y, e.z}));
}
