#pragma once
// An obstacle (on an object with a solid collider) that announces each racer
// colliding with it as ObstacleHit. Any slowing comes from the contact itself.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class Obstacle : public engine::Component {
 public:
  void OnCollisionBegin(const engine::Collision& collision) override;
};
