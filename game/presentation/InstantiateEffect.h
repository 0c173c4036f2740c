#pragma once
// Spawns an effect when content calls ObjectEffect (an inspector-bound
// event, an animation), after `spawnDelay` seconds of scaled time: at the
// world position of `refTransformPosition` plus `onPosition` (at
// `onPosition` as a world position without a reference), turned by the
// Euler angles `atRotation`, with no parent. Each call waits on its own; a
// wait still running when this object is destroyed or switched off spawns
// nothing.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

class InstantiateEffect : public engine::Component {
 public:
  void ObjectEffect();
  static void Describe(engine::TypeBuilder<InstantiateEffect>& t);

 private:
  engine::Sequence Spawn(float delay);

  std::shared_ptr<const engine::ObjectTemplate> objectEffect;
  engine::Ref<engine::Transform> refTransformPosition;  // optional
  glm::vec3 onPosition{0.0f};  // offset from the reference, or a world position
  glm::vec3 atRotation{0.0f};  // Euler degrees
  float spawnDelay = 0.0f;     // seconds of scaled time
};
