/*
 * Routes string-named events to their listeners through one live manager component, with a
 * separate table for each payload kind. The public overloads only choose a table, by member
 * pointer; the Listen, Stop and Trigger templates do the work on it. They share a cached reference
 * to the manager, which instance() fills when first needed and again after that manager has died.
 * Nothing is stored for late listeners, so a listener must be registered before the trigger it
 * wants to hear.
 */
#include "game/services/EventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

RACER_REGISTER_COMPONENT(EventManager);

EventManager* EventManager::instance() {
  // A cached manager is returned without checking that it is still active; the active test applies
  // only to the search below.
  if (EventManager* live = eventManager.Get()) return live;
  EventManager* found = nullptr;
  if (engine::Engine* e = engine::Engine::CurrentOrNull())
    for (EventManager* m : e->FindObjectsOfType<EventManager>())
      if (m->IsActiveAndEnabled() && !m->IsDestroyPending()) {
        // A duplicate that OnCreate has marked for destruction is passed over, so it never becomes
        // the cached manager.
        found = m;
        break;
      }
  // A failed search stores null, so the next call searches again.
  eventManager = found;
  if (!found) {
    engine::Log::Error("There needs to be one active EventManager component on a scene object in your scene.");
    return nullptr;
  }
  found->Init();
  return found;
}

void EventManager::OnCreate() {
  // A reloaded main scene brings its own manager; the one alive already
  // holds every listener, so the newcomer steps aside.
  for (EventManager* other : engine::Engine::Current().FindObjectsOfType<EventManager>(true))
    if (other != this && !other->IsDestroyPending()) {
      // Skipping others already pending matters when two managers arrive together: the first marks
      // itself and leaves, then the second ignores it and stays, so one survives.
      engine::Destroy(this);
      return;
    }
  // The cache is not set here; instance() finds this manager at the first call that needs it.
  engine::Engine::Current().DontDestroyOnLoad(gameObject());
}

template <class E, class L>
void EventManager::Listen(Table<E> EventManager::*table, const std::string& name, L listener) {
  EventManager* m = instance();
  // The listener is dropped, not queued, so it has to be registered again once a manager exists.
  if (!m) return;
  auto& events = m->*table;
  auto it = events.find(name);
  if (it == events.end()) it = events.emplace(name, std::make_unique<E>()).first;
  // Duplicates are kept: a listener added twice is called twice per trigger, and one StopListening
  // removes both.
  it->second->AddListener(std::move(listener));
}

template <class E, class L>
void EventManager::Stop(Table<E> EventManager::*table, const std::string& name, const L& listener) {
  // Also while the game shuts down: no search, no error line.
  EventManager* m = eventManager.Get();
  if (!m) return;
  auto& events = m->*table;
  // The entry stays even when its last listener goes, because a Trigger further up the stack may
  // still be running that event.
  if (auto it = events.find(name); it != events.end()) it->second->RemoveListener(listener);
}

template <class E, class... A>
void EventManager::Trigger(Table<E> EventManager::*table, const std::string& name, A&&... a) {
  EventManager* m = instance();
  if (!m) return;
  auto& events = m->*table;
  // Entries are never removed, so the event stays put while its listeners
  // add names.
  if (auto it = events.find(name); it != events.end()) it->second->Invoke(std::forward<A>(a)...);
}

// The twelve kinds, in the order the operations are declared.
#define RACER_EVENT_KIND(TABLE, ...)                                                                      \
  void EventManager::StartListening(const std::string& eventName, EventListener<__VA_ARGS__> listener) { \
    Listen(&EventManager::TABLE, eventName, std::move(listener));                                       \
  }                                                                                                      \
  void EventManager::StopListening(const std::string& eventName, const EventListener<__VA_ARGS__>& listener) { \
    Stop(&EventManager::TABLE, eventName, listener);                                                     \
  }

// Each line defines the StartListening and StopListening pair for one table. The payload types
// must match the header's overloads. A new kind also needs a table and its own TriggerEvent.
RACER_EVENT_KIND(eventDictionaryColor, engine::Color)
RACER_EVENT_KIND(eventDictionaryObject, engine::Object*)
RACER_EVENT_KIND(eventDictionaryBool, bool)
RACER_EVENT_KIND(eventDictionarySprite, SpriteRef)
RACER_EVENT_KIND(eventDictionaryInt, int)
RACER_EVENT_KIND(eventDictionaryFloat, float)
RACER_EVENT_KIND(eventDictionaryIntFloat, int, float)
RACER_EVENT_KIND(eventDictionaryString, std::string)
RACER_EVENT_KIND(eventDictionaryVelaAction, std::function<void()>)
RACER_EVENT_KIND(eventDictionaryVector3, glm::vec3)
RACER_EVENT_KIND(eventDictionaryIntVector3, int, glm::vec3)
RACER_EVENT_KIND(eventDictionaryNull)
#undef RACER_EVENT_KIND

void EventManager::TriggerEvent(const std::string& eventName, engine::Color toggle) {
  Trigger(&EventManager::eventDictionaryColor, eventName, toggle);
}
// A pointer to a derived object converts to the base pointer in preference to bool, so it lands in
// this table.
void EventManager::TriggerEvent(const std::string& eventName, engine::Object* toggle) {
  Trigger(&EventManager::eventDictionaryObject, eventName, toggle);
}
void EventManager::TriggerEvent(const std::string& eventName, bool toggle) {
  Trigger(&EventManager::eventDictionaryBool, eventName, toggle);
}
void EventManager::TriggerEvent(const std::string& eventName, SpriteRef toggle) {
  Trigger(&EventManager::eventDictionarySprite, eventName, std::move(toggle));
}
// The argument's type decides who hears the event: 1 reaches int listeners, 1.0f only float
// listeners.
void EventManager::TriggerEvent(const std::string& eventName, int toggle) {
  Trigger(&EventManager::eventDictionaryInt, eventName, toggle);
}
void EventManager::TriggerEvent(const std::string& eventName, float toggle) {
  Trigger(&EventManager::eventDictionaryFloat, eventName, toggle);
}
void EventManager::TriggerEvent(const std::string& eventName, int toggleOne, float toggleTwo) {
  Trigger(&EventManager::eventDictionaryIntFloat, eventName, toggleOne, toggleTwo);
}
void EventManager::TriggerEvent(const std::string& eventName, const std::string& toggle) {
  Trigger(&EventManager::eventDictionaryString, eventName, toggle);
}
// The function is passed on, not run here. Each listener receives a copy and may call it, so two
// listeners can run it twice.
void EventManager::TriggerEvent(const std::string& eventName, std::function<void()> toggle) {
  Trigger(&EventManager::eventDictionaryVelaAction, eventName, std::move(toggle));
}
void EventManager::TriggerEvent(const std::string& eventName, glm::vec3 toggle) {
  Trigger(&EventManager::eventDictionaryVector3, eventName, toggle);
}
void EventManager::TriggerEvent(const std::string& eventName, int toggle0, glm::vec3 toggle1) {
  Trigger(&EventManager::eventDictionaryIntVector3, eventName, toggle0, toggle1);
}
// Listeners that expect a payload under the same name are not reached from here.
void EventManager::TriggerEvent(const std::string& eventName) { Trigger(&EventManager::eventDictionaryNull, eventName); }
