/*
 * Searches for components up the parent chain or depth first through the children, returning the
 * first match or collecting them all. Component's versions start from the owning object.
 */
#pragma once
// Template members of GameObject and Component that need Transform complete.
// Included by GameObject.h and Transform.h once both classes are defined.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    // Skips rather than stops: a parent can be active while its child is switched off.
    if (!includeInactive && !o.ActiveInHierarchy()) continue;
    if (T* c = o.template GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // Ends the whole branch, since everything under an inactive object is inactive too.
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* c = GetComponent<T>()) return c;
  // The first child's whole subtree is searched before the second child.
  for (Transform* child : transform_->children())
    if (T* c = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

// Appends to out without clearing it, parents before their descendants.
template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return;
  GetComponents<T>(out);
  for (Transform* child : transform_->children())
    child->gameObject().template GetComponentsInChildren<T>(out, includeInactive);
}

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
  return owner_->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
