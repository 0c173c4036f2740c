#pragma once
// Spawns a copy of an effect template and destroys it after a lifetime in
// seconds of scaled time (a negative lifetime keeps it). An absent template
// is a warning "fxPrafab is null" and spawns nothing.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace Orbek::FXSpawner {

// At a world position and rotation, under `parent` or at the top level.
engine::GameObject* SpawnFX(const engine::ObjectTemplate* fxPrefab, glm::vec3 position, glm::quat rotation,
                            engine::Transform* parent, float lifetime);
// At the target's world position and rotation.
engine::GameObject* SpawnFX(const engine::ObjectTemplate* fxPrefab, const engine::Component& target,
                            engine::Transform* parent, float lifetime);
engine::GameObject* SpawnFX(const engine::ObjectTemplate* fxPrefab, const engine::Component& target, float lifetime);

// Copies of a shared template come from its pool (engine/core/ObjectPool.h)
// and go back to it when their lifetime is over.
engine::GameObject* SpawnFX(const std::shared_ptr<const engine::ObjectTemplate>& fxPrefab, glm::vec3 position,
                            glm::quat rotation, engine::Transform* parent, float lifetime);
inline engine::GameObject* SpawnFX(const std::shared_ptr<const engine::ObjectTemplate>& fxPrefab,
                                   const engine::Component& target, engine::Transform* parent, float lifetime) {
  const engine::Transform& t = target.transform();
  return SpawnFX(fxPrefab, t.position(), t.rotation(), parent, lifetime);
}
inline engine::GameObject* SpawnFX(const std::shared_ptr<const engine::ObjectTemplate>& fxPrefab,
                                   const engine::Component& target, float lifetime) {
  return SpawnFX(fxPrefab, target, nullptr, lifetime);
}

// The same, returning the copy's component of type T (null when it has none).
template <class T, class... A>
T* SpawnFXAs(A&&... args) {
  engine::GameObject* copy = SpawnFX(std::forward<A>(args)...);
  return copy ? copy->GetComponent<T>() : nullptr;
}

}  // namespace Orbek::FXSpawner
