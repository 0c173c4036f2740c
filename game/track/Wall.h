#pragma once
// A breakable wall: a trigger volume on an object whose descendants are
// loose kinematic pieces. The first racer or exploding projectile that
// enters makes every piece dynamic, so they fall and scatter, and the
// component then removes itself (the pieces stay): a wall breaks once,
// with `breakSound` where it stands.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class Wall : public engine::Component {
 public:
  std::string breakSound = "wallBreak";  // a name in the sound bank; empty for none

  void OnTriggerBegin(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<Wall>& t) { t.Field("breakSound", &Wall::breakSound); }
};
