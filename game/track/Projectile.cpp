#include "game/track/Projectile.h"

#include "engine/core/ObjectPool.h"
#include "engine/physics/Rigidbody.h"
#include "game/track/SafeNormalize.h"

RACER_REGISTER_COMPONENT(Projectile);
RACER_KEEP_ON_REUSE(Projectile);  // all its state is in its fields

void Projectile::Describe(engine::TypeBuilder<Projectile>& t) {
  t.Field("force", &Projectile::force).Field("upForce", &Projectile::upForce);
}

void Projectile::Shoot(glm::vec3 direction) {
  auto* rb = GetComponent<engine::Rigidbody>();
  if (!rb) return;
  // With the defaults, direction (0, 0, 1) becomes (0, 1, 1), a push of about 707 up and 707
  // forward.
  rb->AddForce(SafeNormalize(direction + glm::vec3(0, upForce, 0)) * force, engine::ForceMode::Force);
}
