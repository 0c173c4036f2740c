#pragma once
// A boost pad (on an object with a trigger volume): every entry of a racer
// gives it one more boost and announces PlayerBoosted. No memory of earlier
// passes; a racer's colliders each count as an entry.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class Booster : public engine::Component {
 public:
  void OnTriggerBegin(engine::Collider& other) override;
};
