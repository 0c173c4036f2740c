/*
 * Finds the ground layer's mask once at start, then places the wheel by raycast each frame.
 */
#include "game/track/Spring.h"

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"

RACER_REGISTER_COMPONENT(Spring);

void Spring::Describe(engine::TypeBuilder<Spring>& t) {
  t.Field("wheel", &Spring::wheel).Field("springDistance", &Spring::springDistance);
}

void Spring::OnStart() {
  const int ground = engine::Layers::NameToLayer("Ground");
  // Layer 3 gives mask 8. An unknown layer gives 0, which skips the ray and keeps the wheel at
  // this object's position.
  groundMask = ground < 0 ? 0u : 1u << ground;
}

void Spring::OnFrame() {
  engine::Transform* w = wheel.Get();
  if (!w) return;
  const glm::vec3 from = transform().position();
  engine::RaycastHit hit;
  if (groundMask && engine::Physics::Raycast(from, -transform().up(), hit, springDistance, groundMask)) w->SetPosition(hit.point);
  else w->SetPosition(from);
}
