/*
 * Listens to the CurrencyPickup on the same object and spawns the effect template when it reports
 * a pickup; without such a component nothing is hooked up.
 */
#include "game/economy/SpawnFXOnPickup.h"

#include "game/economy/CurrencyPickup.h"
#include "game/foundations/views/FXSpawner.h"

RACER_REGISTER_COMPONENT(SpawnFXOnPickup);

void SpawnFXOnPickup::OnCreate() {
  CurrencyPickup* pickup = GetComponent<CurrencyPickup>();
  if (!pickup) return;
  // The listener holds a Ref instead of a bare this, so a call after this component is gone does
  // nothing.
  engine::Ref<SpawnFXOnPickup> self(this);
  pickup->OnPickedUp.Add([self] {
    if (SpawnFXOnPickup* s = self.Get()) s->SpawnFX();
  });
}

void SpawnFXOnPickup::SpawnFX() {
  // The spawner keeps a copy for a negative lifetime.
  Orbek::FXSpawner::SpawnFX(fxTemplate, *this, nullptr, lifetime > 0 ? lifetime : -1.0f);
}

void SpawnFXOnPickup::Describe(engine::TypeBuilder<SpawnFXOnPickup>& t) {
  t.Field("fxTemplate", &SpawnFXOnPickup::fxTemplate).Field("lifetime", &SpawnFXOnPickup::lifetime);
}
