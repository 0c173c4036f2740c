#include "game/track/Turret.h"

#include <glm/glm.hpp>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "game/foundations/tasks/CustomYields.h"
#include "game/track/MotionBody.h"
#include "game/track/Projectile.h"

RACER_REGISTER_COMPONENT(Turret);

void Turret::Describe(engine::TypeBuilder<Turret>& t) {
  t.Field("muzzle", &Turret::muzzle)
      .Field("projectileTemplate", &Turret::projectileTemplate)
      .Field("fireRate", &Turret::fireRate)
      .Field("onFired", &Turret::onFired)
      .Method("Shoot", &Turret::Shoot);
}

void Turret::OnStart() {
  shootTask.emplace(this, [this] { return Fire(); }, Orbek::Tasks::RetriggerBehaviour::Ignore);
  body = VehicleBodyOf(*this);
  shootTask->Run();
}

engine::Sequence Turret::Fire() {
  // A rate of 0 makes the period endless; a negative one would fire every
  // frame, so it counts as never too.
  const float period = fireRate > 0 ? 1.0f / fireRate : std::numeric_limits<float>::infinity();
  while (true) {
    // A fireRate of 4 waits 0.25 s. The wait comes first in each round, so a skipped shot is not
    // made up for when the racer moves again.
    co_yield std::make_shared<Orbek::CustomYields::Wait>(period);
    engine::Rigidbody* rb = body.Get();
    if (rb && glm::length(rb->velocity()) > 0) Shoot();
  }
}

void Turret::Shoot() {
  if (!projectileTemplate) {
    if (!warnedNoTemplate) engine::Log::Warningf("Turret '{}' has no projectileTemplate; it cannot fire", gameObject().Path());
    warnedNoTemplate = true;
    return;
  }
  engine::Transform& from = muzzle.Get() ? *muzzle.Get() : transform();
  engine::GameObject* shot = engine::ObjectPools::Take(projectileTemplate, from.position(), from.rotation());
  if (Projectile* p = shot->GetComponentInChildren<Projectile>()) p->Shoot(from.forward());
  else engine::Log::Warningf("Projectile template '{}' has no Projectile; the shot is not launched", projectileTemplate->path);
  onFired.Invoke();
}
