#pragma once
// A breakable wall: a trigger volume on an object whose descendants are
// loose kinematic pieces. The first racer or exploding projectile that
// enters makes every piece dynamic, so they fall and scatter, and the
// component then removes itself (the pieces stay): a wall breaks once.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class Wall : public engine::Component {
 public:
  void OnTriggerBegin(engine::Collider& other) override;
};
