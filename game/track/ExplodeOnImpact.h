#pragma once
// Makes a projectile explode when it collides with anything: every rigid
// body with a collider within `radius` gets one push of `force` away from
// the blast point (once per collider of it in the sphere), the effect is
// left behind, and the projectile's object goes. Breakable walls give way to
// whatever carries this, as they do to racers.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"

class ExplodeOnImpact : public engine::Component {
 public:
  float radius = 1;        // blast sphere, world units
  float force = 1000;      // push on each body in the blast, newtons for one step
  std::shared_ptr<const engine::ObjectTemplate> fxTemplate;  // the explosion effect
  float fxLifetime = 0;    // seconds until the effect goes; 0 or less keeps it

  // The blast at the object's position now (what a collision sets off).
  void Explode();

  void OnCollisionBegin(const engine::Collision& collision) override;

  static void Describe(engine::TypeBuilder<ExplodeOnImpact>& t);
};
