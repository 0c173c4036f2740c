#pragma once
// A fired shot (beside ExplodeOnImpact, on an object with a rigid body and
// a collider; continuous collision detection keeps it from passing through
// thin walls). Launched by a single push for one physics step:
//   push = normalised(direction + (0, upForce, 0)) * force   (newtons)
// so a body of mass m leaves at force * step / m units per second.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class Projectile : public engine::Component {
 public:
  float force = 1000;  // size of the launch push, newtons
  float upForce = 1;   // upward part added to the direction before normalising

  void Shoot(glm::vec3 direction);

  static void Describe(engine::TypeBuilder<Projectile>& t);
};
