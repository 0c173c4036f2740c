#include "game/track/ExplodeOnImpact.h"

#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundations/views/FXSpawner.h"
#include "game/track/SafeNormalize.h"

RACER_REGISTER_COMPONENT(ExplodeOnImpact);
RACER_KEEP_ON_REUSE(ExplodeOnImpact);  // all its state is in its fields

void ExplodeOnImpact::Describe(engine::TypeBuilder<ExplodeOnImpact>& t) {
  t.Field("radius", &ExplodeOnImpact::radius)
      .Field("force", &ExplodeOnImpact::force)
      .Field("fxTemplate", &ExplodeOnImpact::fxTemplate)
      .Field("fxLifetime", &ExplodeOnImpact::fxLifetime)
      .Method("Explode", &ExplodeOnImpact::Explode);
}

void ExplodeOnImpact::OnCollisionBegin(const engine::Collision&) { Explode(); }

void ExplodeOnImpact::Explode() {
  // The object goes at the end of the frame; a second contact in the same
  // step must not set off a second blast.
  if (gameObject().IsDestroyPending()) return;
  const glm::vec3 at = transform().position();
  for (engine::Collider* c : engine::Physics::OverlapSphere(at, radius)) {
    engine::Rigidbody* rb = c->attachedRigidbody();
    if (!rb) continue;
    // The projectile's own body sits at the blast point: it has no way to go.
    rb->AddForce(SafeNormalize(rb->position() - at) * force, engine::ForceMode::Force);
  }
  Orbek::FXSpawner::SpawnFX(fxTemplate, at, transform().rotation(), nullptr, fxLifetime > 0 ? fxLifetime : -1.0f);
  engine::Destroy(&gameObject());
}
