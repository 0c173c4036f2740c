#pragma once
// Events named by strings, beside the typed event bus: anyone can listen to
// or trigger "Pause Game", "Interstitial Closed", ... through the static
// operations, without a reference to the manager. Each of twelve payload
// kinds has its own names: "X" with an int and "X" with a string are two
// unrelated events. Names match exactly, case included.
//
//   EventManager::StartListening("Pause Game", {this, &AdMediationManager::HideBanner});
//   EventManager::TriggerEvent("Pause Game");
//   EventManager::TriggerEvent("Error Popup", "The ad could not be loaded.");
//
// The manager is a component placed once in the main scene. It moves itself
// into the scene that loads leave alone, so its listeners live for the whole
// run; a manager that a reloaded scene brings while one is already alive
// removes itself at once, so there is never a second table of listeners.
#include <glm/glm.hpp>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {
class Sprite;
}

// One listener of a named event: a method of an object, a plain function, or
// any callable under a key of the caller's choosing. Two listeners are the
// same listener (for StopListening) when they name the same object and the
// same method, the same function, or the same key. A method of a scene
// component whose component has died is skipped instead of called.
template <class... Args>
class EventListener {
 public:
  struct Key {
    const void* value;
  };

  template <class C>
  EventListener(C* target, void (C::*method)(Args...))
      : target_(target), call_([target, method](Args... a) { (target->*method)(a...); }) {
    static_assert(sizeof(method) <= sizeof(MethodBytes), "member pointers larger than two words");
    std::memcpy(method_.data(), &method, sizeof(method));
    if constexpr (std::is_base_of_v<engine::Object, C>) object_ = static_cast<const engine::Object*>(target)->Id();
  }
  EventListener(void (*function)(Args...)) : target_(reinterpret_cast<const void*>(function)), call_(function) {}
  EventListener(Key key, std::function<void(Args...)> call) : target_(key.value), call_(std::move(call)) {}

  bool SameAs(const EventListener& other) const { return target_ == other.target_ && method_ == other.method_; }
  void operator()(Args... a) const {
    if (object_ != engine::ObjectId{} && !engine::Object::Lookup(object_)) return;
    if (call_) call_(a...);
  }

 private:
  using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;
  const void* target_ = nullptr;
  MethodBytes method_{};
  engine::ObjectId object_;  // set for methods of engine objects
  std::function<void(Args...)> call_;
};

// An event object: listeners in the order they were added, each called with
// the payload. Removing takes out every registration of the listener. A
// listener may add or remove listeners while the event runs; the change
// applies from the next invocation.
template <class... Args>
class NamedEvent {
 public:
  void AddListener(EventListener<Args...> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveListener(const EventListener<Args...>& listener) {
    std::erase_if(listeners_, [&](const EventListener<Args...>& l) { return l.SameAs(listener); });
  }
  void Invoke(Args... a) const {
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) l(a...);
  }
  std::size_t ListenerCount() const { return listeners_.size(); }

 private:
  std::vector<EventListener<Args...>> listeners_;
};

class EventManager : public engine::Component {
 public:
  using SpriteRef = std::shared_ptr<const engine::Sprite>;

  class BoolEvent : public NamedEvent<bool> {};
  class IntEvent : public NamedEvent<int> {};
  class IntFloatEvent : public NamedEvent<int, float> {};
  class FloatEvent : public NamedEvent<float> {};
  class StringEvent : public NamedEvent<std::string> {};
  class ColorEvent : public NamedEvent<engine::Color> {};
  class VelaActionEvent : public NamedEvent<std::function<void()>> {};
  class SpriteEvent : public NamedEvent<SpriteRef> {};
  class ObjectEvent : public NamedEvent<engine::Object*> {};
  class Vector3Event : public NamedEvent<glm::vec3> {};
  class IntVector3Event : public NamedEvent<int, glm::vec3> {};
  using NullEvent = NamedEvent<>;  // the plain parameterless event

  // The current manager: the one found last if it still lives, otherwise the
  // first active one in the loaded scenes. None is an error line, repeated at
  // every call for as long as there is none.
  static EventManager* instance();
  // The tables exist from construction; a manager found again keeps them.
  void Init() {}

  static void StartListening(const std::string& eventName, EventListener<engine::Color> listener);
  static void StartListening(const std::string& eventName, EventListener<engine::Object*> listener);
  static void StartListening(const std::string& eventName, EventListener<bool> listener);
  static void StartListening(const std::string& eventName, EventListener<SpriteRef> listener);
  static void StartListening(const std::string& eventName, EventListener<int> listener);
  static void StartListening(const std::string& eventName, EventListener<float> listener);
  static void StartListening(const std::string& eventName, EventListener<int, float> listener);
  static void StartListening(const std::string& eventName, EventListener<std::string> listener);
  static void StartListening(const std::string& eventName, EventListener<std::function<void()>> listener);
  static void StartListening(const std::string& eventName, EventListener<glm::vec3> listener);
  static void StartListening(const std::string& eventName, EventListener<int, glm::vec3> listener);
  static void StartListening(const std::string& eventName, EventListener<> listener);

  // Without a manager alive these do nothing and log nothing.
  static void StopListening(const std::string& eventName, const EventListener<engine::Color>& listener);
  static void StopListening(const std::string& eventName, const EventListener<engine::Object*>& listener);
  static void StopListening(const std::string& eventName, const EventListener<bool>& listener);
  static void StopListening(const std::string& eventName, const EventListener<SpriteRef>& listener);
  static void StopListening(const std::string& eventName, const EventListener<int>& listener);
  static void StopListening(const std::string& eventName, const EventListener<float>& listener);
  static void StopListening(const std::string& eventName, const EventListener<int, float>& listener);
  static void StopListening(const std::string& eventName, const EventListener<std::string>& listener);
  static void StopListening(const std::string& eventName, const EventListener<std::function<void()>>& listener);
  static void StopListening(const std::string& eventName, const EventListener<glm::vec3>& listener);
  static void StopListening(const std::string& eventName, const EventListener<int, glm::vec3>& listener);
  static void StopListening(const std::string& eventName, const EventListener<>& listener);

  // A name nobody listens to does nothing and logs nothing.
  static void TriggerEvent(const std::string& eventName, engine::Color toggle);
  static void TriggerEvent(const std::string& eventName, engine::Object* toggle);
  static void TriggerEvent(const std::string& eventName, bool toggle);
  static void TriggerEvent(const std::string& eventName, SpriteRef toggle);
  static void TriggerEvent(const std::string& eventName, int toggle);
  static void TriggerEvent(const std::string& eventName, float toggle);
  static void TriggerEvent(const std::string& eventName, int toggleOne, float toggleTwo);
  static void TriggerEvent(const std::string& eventName, const std::string& toggle);
  // A text literal is the string kind (and not, by the language's rules, a bool).
  static void TriggerEvent(const std::string& eventName, const char* toggle) {
    TriggerEvent(eventName, std::string(toggle));
  }
  static void TriggerEvent(const std::string& eventName, std::function<void()> toggle);
  static void TriggerEvent(const std::string& eventName, glm::vec3 toggle);
  static void TriggerEvent(const std::string& eventName, int toggle0, glm::vec3 toggle1);
  static void TriggerEvent(const std::string& eventName);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<EventManager>& t) {}

 private:
  template <class E> using Table = std::map<std::string, std::unique_ptr<E>>;
  template <class E, class L> static void Listen(Table<E> EventManager::*table, const std::string& name, L listener);
  template <class E, class L> static void Stop(Table<E> EventManager::*table, const std::string& name, const L& listener);
  template <class E, class... A> static void Trigger(Table<E> EventManager::*table, const std::string& name, A&&... a);

  Table<BoolEvent> eventDictionaryBool;
  Table<IntEvent> eventDictionaryInt;
  Table<IntFloatEvent> eventDictionaryIntFloat;
  Table<FloatEvent> eventDictionaryFloat;
  Table<StringEvent> eventDictionaryString;
  Table<ColorEvent> eventDictionaryColor;
  Table<VelaActionEvent> eventDictionaryVelaAction;
  Table<SpriteEvent> eventDictionarySprite;
  Table<ObjectEvent> eventDictionaryObject;
  Table<Vector3Event> eventDictionaryVector3;
  Table<IntVector3Event> eventDictionaryIntVector3;
  Table<NullEvent> eventDictionaryNull;

  static inline engine::Ref<EventManager> eventManager;
};
