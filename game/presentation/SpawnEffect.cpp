/*
 * A content call, a trigger entry and a collision all lead through Provoke to the same routine.
 * Spawn waits if asked to, works out the position, spawns one copy and may then destroy its own
 * object. The position is kept in a field that SpawnPosition returns, and each later spawn
 * overwrites it.
 */
#include "game/presentation/SpawnEffect.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/foundations/views/FXSpawner.h"

RACER_REGISTER_COMPONENT(SpawnEffect);

void SpawnEffect::ObjectEffect() {
  // The flag gates this path only; touches set the spawner off whatever its value.
  if (useAsFunction) Provoke();
}

void SpawnEffect::OnTriggerBegin(engine::Collider& other) {
  if (other.gameObject().CompareTag(provokedByTag)) Provoke();
}

void SpawnEffect::OnCollisionBegin(const engine::Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag(provokedByTag)) Provoke();
}

void SpawnEffect::Provoke() { StartRoutine(Spawn(spawnDelay)); }

engine::Sequence SpawnEffect::Spawn(float delay) {
  if (delay > 0) co_yield engine::WaitSeconds{delay};
  // Resolved after the wait, so a moving reference counts with its position at the moment of the
  // spawn.
  engine::Transform* reference = spawnPositionReference.Get();
  spawnPosition = reference ? reference->position() + spawnAt : spawnAt;
  Orbek::FXSpawner::SpawnFX(spawnTemplate, spawnPosition, engine::EulerDegrees(atRotation), nullptr, -1.0f);
  // The destroy delay starts at the spawn, not at the touch: with spawnDelay 1 and destroyDelay 2
  // the object goes about 3 seconds after being touched.
  if (destroyThisObject) engine::Destroy(&gameObject(), destroyDelay);
}

void SpawnEffect::Describe(engine::TypeBuilder<SpawnEffect>& t) {
  t.Field("spawnTemplate", &SpawnEffect::spawnTemplate)
      .Field("spawnPositionReference", &SpawnEffect::spawnPositionReference)
      .Field("spawnAt", &SpawnEffect::spawnAt)
      .Field("atRotation", &SpawnEffect::atRotation)
      .Field("provokedByTag", &SpawnEffect::provokedByTag)
      .Field("spawnDelay", &SpawnEffect::spawnDelay)
      .Field("destroyThisObject", &SpawnEffect::destroyThisObject)
      .Field("destroyDelay", &SpawnEffect::destroyDelay)
      .Field("useAsFunction", &SpawnEffect::useAsFunction)
      .Method("ObjectEffect", &SpawnEffect::ObjectEffect);
}
