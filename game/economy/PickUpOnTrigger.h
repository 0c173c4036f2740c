#pragma once
// The trigger of a pickup: the human player's racer (a rigid body whose
// object carries a PlayerController) collects the CurrencyPickup of this
// object when it drives in. AI racers, projectiles and scenery pass through.
#include "engine/core/Registry.h"

class PickUpOnTrigger : public engine::Component {
 public:
  void OnTriggerBegin(engine::Collider& other) override;
};
