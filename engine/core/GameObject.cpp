#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/ContactListeners.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace engine {

GameObject::GameObject() = default;

GameObject::~GameObject() {
  // Components die before the object (their owner pointer stays valid while
  // they are destroyed); the transform goes last.
  while (components_.size() > 1) components_.pop_back();
  // Index 0 is left for this call; clear() alone promises no back-to-front order.
  components_.clear();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  // Under an inactive parent, SetActive(true) changes only activeSelf_: the cached flag stays
  // false and this call is skipped.
  if (was != activeInHierarchy_) Engine::Current().ActiveChanged(*this, was);
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* p = transform_->parent();
  bool was = activeInHierarchy_;
  activeInHierarchy_ = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (was != activeInHierarchy_)
    if (auto* e = Engine::CurrentOrNull()) e->ActiveInHierarchyChanged(*this);  // the children look after themselves below
  for (Transform* c : transform_->children()) c->gameObject().RefreshActiveInHierarchy();
}

GameObject::ContactListeners& GameObject::contactListenersMade() {
  if (!contactListeners_) contactListeners_ = std::make_unique<ContactListeners>();
  return *contactListeners_;
}

Scene GameObject::GetScene() const { return Scene(sceneHandle_); }

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  assert(component && "AddComponent needs a component");
  Component* raw = component.get();
  raw->owner_ = this;
  raw->typeId_ = TypeIds::Of(typeid(*raw));
  if (!raw->type_) raw->type_ = ComponentRegistry::Find(raw->typeId_, typeid(*raw));
  components_.push_back(std::move(component));
  if (auto* e = Engine::CurrentOrNull()) e->ComponentAdded(*raw);
  return raw;
}

std::string GameObject::Path() const {
  std::string path = name_;
  // Prepends while climbing: Vehicle, then Racer/Vehicle, then Track/Racer/Vehicle.
  for (const Transform* t = transform_->parent(); t; t = t->parent()) path = t->gameObject().Name() + "/" + path;
  return path;
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (Transform* c : transform_->children()) c->gameObject().CollectSubtree(out);
}

// ---- Component -------------------------------------------------------------

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  Transform::NotePhysicsEdit();  // layers decide what queries and contacts see
  transform_->Touch();           // and the physics world hears of it as of a move
}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->Name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (auto* e = Engine::CurrentOrNull()) e->EnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_->ActiveInHierarchy(); }

const ComponentType* Component::Type() const {
  if (!type_) const_cast<Component*>(this)->type_ = ComponentRegistry::Find(typeId_ ? typeId_ : TypeIds::Of(typeid(*this)), typeid(*this));
  return type_;
}

std::string Component::TypeName() const {
  if (const ComponentType* t = Type()) return t->name;
  return ComponentRegistry::Demangle(typeid(*this).name());
}

// The forwards from here on use Current(), not CurrentOrNull() as SetEnabled does, so they count
// on an engine being current.
RoutineHandle Component::StartRoutine(Sequence sequence) {
  return Engine::Current().StartRoutine(*this, std::move(sequence));
}
void Component::StopRoutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }
void Component::StopAllRoutines() { Engine::Current().StopRoutinesOf(*this); }
bool Component::IsRoutineRunning(RoutineHandle handle) const { return Engine::Current().IsRoutineRunning(handle); }
void Component::Invoke(const std::string& method, float delay) { Engine::Current().Invoke(*this, method, delay); }

}  // namespace engine
