/*
 * Finds or makes the scene component behind the static bus calls: the cached reference first, then
 * a search for an existing one, and a new object only when both fail. Unsubscribe uses the same
 * lookup, so it can itself create a bus.
 */
#include "game/foundations/eventbus/EventBus.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

EventBus& EventBus::Instance() {
  if (EventBus* bus = instance.Get()) return *bus;
  if (EventBus* found = engine::FindObjectOfType<EventBus>()) {
    instance = found;
    return *found;
  }
  engine::GameObject* object = engine::Engine::Current().CreateObject("EventBus");
  EventBus* created = object->AddComponent<EventBus>();
  instance = created;
  return *created;
}

void EventBus::Unsubscribe(const SubscriptionReceipt& receipt) {
  if (!receipt.Receipt()) throw engine::NullReferenceError("receipt must not be null");
  Instance().eventBus->Unsubscribe(receipt.Receipt());
}

RACER_REGISTER_COMPONENT(EventBus);
