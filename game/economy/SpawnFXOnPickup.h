#pragma once
// Leaves an effect where a pickup was collected: a copy of `fxTemplate` at
// this object's position and rotation, at the top level so it outlives the
// pickup, removed after `lifetime` seconds of game time (0 or less keeps it).
// The coin's sparkle and its ping come from the template.
#include <memory>

#include "engine/core/Registry.h"
#include "engine/core/Template.h"

class SpawnFXOnPickup : public engine::Component {
 public:
  std::shared_ptr<const engine::ObjectTemplate> fxTemplate;
  float lifetime = 1.0f;  // seconds of scaled time

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<SpawnFXOnPickup>& t);

 private:
  void SpawnFX();
};
