#include "game/foundations/views/FXSpawner.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"

namespace Orbek::FXSpawner {

engine::GameObject* SpawnFX(const engine::ObjectTemplate* fxPrefab, glm::vec3 position, glm::quat rotation,
                            engine::Transform* parent, float lifetime) {
  if (!fxPrefab) {
    engine::Log::Warning("fxPrafab is null");
    return nullptr;
  }
  engine::Engine& engine = engine::Engine::Current();
  engine::GameObject* copy = engine.Spawn(*fxPrefab, position, rotation, parent);
  // Zero still schedules a destroy; only a negative lifetime skips it.
  if (copy && lifetime >= 0) engine.Destroy(copy, lifetime);
  return copy;
}

engine::GameObject* SpawnFX(const std::shared_ptr<const engine::ObjectTemplate>& fxPrefab, glm::vec3 position,
                            glm::quat rotation, engine::Transform* parent, float lifetime) {
  if (!fxPrefab) {
    engine::Log::Warning("fxPrafab is null");
    return nullptr;
  }
  engine::GameObject* copy = engine::ObjectPools::Take(fxPrefab, position, rotation, parent);
  if (copy && lifetime >= 0) engine::Engine::Current().Destroy(copy, lifetime);
  return copy;
}

engine::GameObject* SpawnFX(const engine::ObjectTemplate* fxPrefab, const engine::Component& target,
                            engine::Transform* parent, float lifetime) {
  const engine::Transform& t = target.transform();
  return SpawnFX(fxPrefab, t.position(), t.rotation(), parent, lifetime);
}

engine::GameObject* SpawnFX(const engine::ObjectTemplate* fxPrefab, const engine::Component& target, float lifetime) {
  // Without a parent the copy stays where the target was at spawn.
  return SpawnFX(fxPrefab, target, nullptr, lifetime);
}

}  // namespace Orbek::FXSpawner
