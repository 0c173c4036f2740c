/*
 * A call to ObjectEffect starts a routine that waits if asked to and then spawns one copy of the
 * template.
 */
#include "game/presentation/InstantiateEffect.h"

#include "game/foundations/views/FXSpawner.h"

RACER_REGISTER_COMPONENT(InstantiateEffect);

void InstantiateEffect::ObjectEffect() { StartRoutine(Spawn(spawnDelay)); }

engine::Sequence InstantiateEffect::Spawn(float delay) {
  if (delay > 0) co_yield engine::WaitSeconds{delay};
  // Looked up after the wait, so the effect appears where the reference stands by then, not where
  // it stood at the call. If the reference yields null by that time, `onPosition` alone is the
  // world position.
  engine::Transform* reference = refTransformPosition.Get();
  glm::vec3 at = reference ? reference->position() + onPosition : onPosition;
  Orbek::FXSpawner::SpawnFX(objectEffect, at, engine::EulerDegrees(atRotation), nullptr, -1.0f);
}

void InstantiateEffect::Describe(engine::TypeBuilder<InstantiateEffect>& t) {
  t.Field("objectEffect", &InstantiateEffect::objectEffect)
      .Field("refTransformPosition", &InstantiateEffect::refTransformPosition)
      .Field("onPosition", &InstantiateEffect::onPosition)
      .Field("atRotation", &InstantiateEffect::atRotation)
      .Field("spawnDelay", &InstantiateEffect::spawnDelay)
      .Method("ObjectEffect", &InstantiateEffect::ObjectEffect);
}
