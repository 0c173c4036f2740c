#pragma once
// A turret on a vehicle: while the racer moves, it fires a projectile from
// its muzzle every 1 / fireRate seconds of scaled time, the first one a
// period after the vehicle comes into use. A shot falls due and is skipped
// while the racer's body stands still. A fireRate of 0 (or less) never
// fires. The routine ends with the vehicle (a swap destroys it).
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundations/tasks/Task.h"

class Turret : public engine::Component {
 public:
  engine::Ref<engine::Transform> muzzle;  // where shots appear; its forward is the firing direction
  std::shared_ptr<const engine::ObjectTemplate> projectileTemplate;  // carries a Projectile
  float fireRate = 1;                     // shots per second
  engine::BoundEvent<> onFired;           // after every shot

  // One shot: a copy of the projectile template at the muzzle's pose, at the
  // top level, launched along the muzzle's forward direction.
  void Shoot();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Turret>& t);

 private:
  engine::Sequence Fire();

  std::optional<Orbek::Tasks::Task<>> shootTask;
  engine::Ref<engine::Rigidbody> body;  // the racer's, through the vehicle above
  bool warnedNoTemplate = false;
};
