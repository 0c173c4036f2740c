#pragma once
// Spawns an effect when an object with the tag `provokedByTag` touches this
// object (a trigger entry or a collision), or when content calls
// ObjectEffect and `useAsFunction` is set; optionally destroys its own
// object afterwards (a crate that bursts into splinters).
//
// Each cause starts its own wait of `spawnDelay` seconds (scaled), so two
// touches within the delay spawn two copies. The copy stands at the
// reference's world position plus `spawnAt` (at `spawnAt` itself, as a world
// position, without a reference), turned by the Euler angles `atRotation`,
// with no parent; this component never destroys it (give the template a
// lifetime of its own). A wait still running when the spawner's object is
// destroyed or switched off spawns nothing.
//
// Tags are compared exactly: "player" does not set off a spawner of "Player".
// For a trigger the entering collider's own object must carry the tag; for
// a collision the other party's body's object (its collider's without one).
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

class SpawnEffect : public engine::Component {
 public:
  // Sets the spawner off from an inspector-bound event or an animation.
  void ObjectEffect();
  glm::vec3 SpawnPosition() const { return spawnPosition; }

  void OnTriggerBegin(engine::Collider& other) override;
  void OnCollisionBegin(const engine::Collision& collision) override;
  static void Describe(engine::TypeBuilder<SpawnEffect>& t);

 private:
  void Provoke();
  engine::Sequence Spawn(float delay);

  std::shared_ptr<const engine::ObjectTemplate> spawnTemplate;
  engine::Ref<engine::Transform> spawnPositionReference;  // optional
  glm::vec3 spawnAt{0.0f};        // offset from the reference, or a world position
  glm::vec3 spawnPosition{0.0f};  // the last spawn position
  glm::vec3 atRotation{0.0f};     // Euler degrees
  std::string provokedByTag = "Player";
  float spawnDelay = 0.0f;        // seconds of scaled time
  bool destroyThisObject = false;
  float destroyDelay = 0.0f;      // seconds of scaled time
  bool useAsFunction = false;
};
