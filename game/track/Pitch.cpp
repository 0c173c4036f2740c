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
  // The weight is the share of the way to the target: a longer step moves
  // further, so the nose follows the climb at any step length.
  float gap = std::fmod(target - current, 360.0f);
  if (gap > 180.0f) gap -= 360.0f;
  if (gap < -180.0f) gap += 360.0f;
  return current + gap * w;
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
