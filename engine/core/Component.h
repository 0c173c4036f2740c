#pragma once
// Base of every scene component. The engine calls the On... hooks:
//   OnCreate     once, when the component first exists in an active object;
//                every component of a loaded scene or spawned copy gets it
//                before any of them gets OnStart or a frame
//   OnEnable / OnDisable   each time it becomes (in)active and enabled
//   OnStart      once, before its first frame or physics step
//   OnFrame / OnLateFrame  every frame; OnPhysicsStep every fixed step
//   OnDestroy    when it is destroyed (only if it had OnCreate)
// Contact hooks come from the physics layer after each physics step.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/TypeIds.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class ComponentType;

using RoutineHandle = std::uint64_t;  // 0 means none

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // The registered type (name, fields, methods); null for unregistered types.
  const ComponentType* Type() const;
  std::string TypeName() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

  // Frame routines hosted by this component. Starting advances the sequence
  // at once to its first wait; a sequence that ends there returns 0. They end
  // when this component is destroyed or its object is deactivated.
  RoutineHandle StartRoutine(Sequence sequence);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Calls a registered method by name after `delay` seconds of scaled time.
  void Invoke(const std::string& method, float delay);

  // --- hooks -------------------------------------------------------------
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  // The engine learns which components leave these and the contact hooks
  // below empty (the base hook notes that it ran) and stops calling them; an
  // override must therefore not call Component's own version.
  virtual void OnFrame() { NoteEmptyHook(); }
  virtual void OnLateFrame() { NoteEmptyHook(); }
  virtual void OnPhysicsStep() { NoteEmptyHook(); }
  virtual void OnDestroy() {}

  virtual void OnTriggerBegin(Collider& other) { NoteEmptyHook(); }
  virtual void OnTriggerStay(Collider& other) { NoteEmptyHook(); }
  virtual void OnTriggerEnd(Collider& other) { NoteEmptyHook(); }
  virtual void OnCollisionBegin(const Collision& collision) { NoteEmptyHook(); }
  virtual void OnCollisionStay(const Collision& collision) { NoteEmptyHook(); }
  virtual void OnCollisionEnd(const Collision& collision) { NoteEmptyHook(); }

  static void NoteEmptyHook() { ++emptyHookCalls_; }
  static unsigned long long EmptyHookCalls() { return emptyHookCalls_; }

  bool WasCreated() const { return created_; }
  bool WasStarted() const { return started_; }

  // The component's own class (TypeIds), 0 until it joins an object.
  std::uint32_t TypeId() const { return typeId_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class ObjectPools;
  friend class ComponentRegistry;
  friend struct PhysicsWorldImpl;
  GameObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  std::uint32_t typeId_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and no OnDisable since
  // Bit per hook the engine found empty: frame and step hooks (Engine::Hook)
  // from bit 0, the six contact hooks from bit 3 (PhysicsWorldImpl).
  std::uint16_t silentHooks_ = 0;
  // Engine bookkeeping that keeps its per-step work in proportion to what
  // changed: the component's place among its object's (tick lists keep that
  // order without walking the object), which tick lists hold it and which
  // are to look at it again (bit per Engine::Hook), and how many times the
  // engine's pending starts list it.
  std::uint64_t order_ = 0;
  std::uint8_t tickIn_ = 0;
  std::uint8_t tickDirty_ = 0;
  std::uint32_t startQueued_ = 0;
  std::uint32_t routineEntries_ = 0;  // the engine's routine entries it hosts, ended ones included
  static inline unsigned long long emptyHookCalls_ = 0;
};

// The component as a T, or null: a dynamic_cast whose answer for the
// component's class is learned once.
template <class T> T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    const std::uint32_t asked = TypeIds::Of<T>();
    switch (TypeIds::Known(c->TypeId(), asked)) {
      case TypeIds::kIsNot: return nullptr;
      case TypeIds::kIs:
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return dynamic_cast<T*>(c);  // a base beside Component: the cast finds its place
      case TypeIds::kUnknown: break;
    }
    T* t = dynamic_cast<T*>(c);
    TypeIds::Learn(c->TypeId(), asked, t != nullptr);
    return t;
  }
}
template <class T> const T* ComponentCast(const Component* c) { return ComponentCast<T>(const_cast<Component*>(c)); }

}  // namespace engine

// Component's template members need the complete GameObject.
#include "engine/core/GameObject.h"
