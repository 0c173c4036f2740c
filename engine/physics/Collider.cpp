/*
 * Connects collider components to the physics world. Enabling registers a collider with the
 * current world; setters store their value and flag the state dirty, and the world resolves it at
 * its next sync. The state pointer is null while unregistered, so it guards removal and dirty
 * marking.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

RACER_REGISTER_COMPONENT(Collider);
RACER_REGISTER_COMPONENT(BoxCollider);
RACER_REGISTER_COMPONENT(SphereCollider);
RACER_REGISTER_COMPONENT(CapsuleCollider);

Collider::~Collider() {
  // Null once OnDisable has run, so a collider is not removed twice.
  if (state_ && world_) world_->impl().RemoveCollider(*this);
}

void Collider::OnEnable() {
  world_ = &PhysicsWorld::Current();
  world_->impl().AddCollider(*this);
}

void Collider::OnDisable() {
  if (state_ && world_) world_->impl().RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  friction_ = std::max(friction, 0.0f);
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (state_ && world_) world_->impl().MarkDirty(*state_);
}

Rigidbody* Collider::attachedRigidbody() const {
  // A clean state holds the body found at the last sync; otherwise the parents are searched
  // afresh.
  if (state_ && !state_->dirty) return state_->body ? state_->body->rb : nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsActiveAndEnabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const { return BoundsOf(GeometryOf(*this)); }

glm::vec3 Collider::ClosestPoint(glm::vec3 point) const { return engine::ClosestPoint(GeometryOf(*this), point); }

}  // namespace engine
