/*
 * Turns a trigger contact into a collected pickup when the object of the other collider's rigid
 * body has a PlayerController; a collider without a body is ignored.
 */
#include "game/economy/PickUpOnTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/economy/CurrencyPickup.h"
#include "game/race/PlayerController.h"

RACER_REGISTER_COMPONENT(PickUpOnTrigger);

void PickUpOnTrigger::OnTriggerBegin(engine::Collider& other) {
  engine::Rigidbody* body = other.attachedRigidbody();
  if (!body || !body->GetComponent<PlayerController>()) return;
  if (CurrencyPickup* pickup = GetComponent<CurrencyPickup>()) pickup->PickUp();
}
