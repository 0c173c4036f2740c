/*
 * The tag is read from the entering collider's own object, and an empty target reference is
 * skipped.
 */
#include "game/presentation/TriggerToSetActive.h"

#include "engine/physics/Collider.h"

RACER_REGISTER_COMPONENT(TriggerToSetActive);

void TriggerToSetActive::OnTriggerBegin(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (engine::GameObject* o = objectToSetActive.Get()) o->SetActive(true);
}
