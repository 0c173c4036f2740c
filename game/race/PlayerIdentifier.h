#pragma once
// Marks the human player's racer, on the object with its colliders or above
// it; gates look for it to tell the human from AI racers. No behaviour.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class PlayerIdentifier : public engine::Component {
 public:
  bool isPlayer = true;

  static void Describe(engine::TypeBuilder<PlayerIdentifier>& t) { t.Field("isPlayer", &PlayerIdentifier::isPlayer); }
};
