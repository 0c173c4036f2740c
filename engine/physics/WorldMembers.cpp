// Bodies and colliders joining and leaving the world, and the Bullet objects
// built for them.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {
namespace {

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDims& d) {
  switch (d.kind) {
    case ColliderShape::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(d.half));
      // The default margin would round small boxes; keep it inside the box.
      box->setMargin(std::min(0.04f, 0.5f * std::min({d.half.x, d.half.y, d.half.z})));
      return box;
    }
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ColliderShape::Capsule:
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, 2 * d.halfSegment);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, 2 * d.halfSegment);
      return std::make_unique<btCapsuleShape>(d.radius, 2 * d.halfSegment);
  }
  return std::make_unique<btSphereShape>(d.radius);
}

glm::vec3 ZeroFrozen(glm::vec3 v, RigidbodyConstraints c, bool rotation) {
  int base = rotation ? static_cast<int>(RigidbodyConstraints::FreezeRotationX)
                      : static_cast<int>(RigidbodyConstraints::FreezePositionX);
  for (int i = 0; i < 3; ++i)
    if (static_cast<int>(c) & (base << i)) v[i] = 0;
  return v;
}

Rigidbody* FindBody(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsActiveAndEnabled())
        return rb;
  return nullptr;
}

void ApplySurface(btCollisionObject& o, const Collider& c) {
  o.setFriction(c.friction());
  o.setRestitution(c.bounciness());
}

// The last state takes the gone one's slot and learns its new index.
template <class State>
void SwapRemove(std::vector<std::unique_ptr<State>>& states, std::size_t i) {
  if (i + 1 != states.size()) {
    states[i] = std::move(states.back());
    states[i]->index = i;
  }
  states.pop_back();
}

}  // namespace

void PhysicsWorldImpl::Bury(std::unique_ptr<btCollisionShape> shape) {
  if (shape) graveyard.push_back(std::move(shape));
}

void PhysicsWorldImpl::MarkDirty(ColliderState& s) {
  s.dirty = true;
  if (!s.queued) {
    s.queued = true;
    dirty.push_back(&s);
  }
}

void PhysicsWorldImpl::MarkSubtreeDirty(GameObject& root) {
  std::vector<Collider*> found;
  root.GetComponentsInChildren<Collider>(found, true);
  for (Collider* c : found)
    if (c->state_ && c->world_ && &c->world_->impl() == this) MarkDirty(*c->state_);
}

void PhysicsWorldImpl::AddBody(Rigidbody& rb) {
  auto s = std::make_unique<BodyState>();
  s->rb = &rb;
  s->id = rb.Id();
  s->key = KeyOf(rb);
  s->index = bodies.size();
  s->compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s->compound.get(), btVector3(0, 0, 0));
  s->body = std::make_unique<btRigidBody>(info);
  s->entry.body = s.get();
  s->body->setUserPointer(&s->entry);
  s->body->setLinearVelocity(ToBt(rb.velocity_));
  s->body->setAngularVelocity(ToBt(rb.angularVelocity_));
  s->body->setDamping(0, 0);  // drag is ours: Bullet's damping cannot exceed 1
  rb.state_ = s.get();
  mirrored[&rb.transform()].bodies.push_back(s.get());
  rb.transform().MarkPhysicsRelevant();
  feed.Watch(rb.transform());
  ApplySleepPolicy(*s);
  // A prop that starts out at rest (a level's crates, a barricade's boxes)
  // may sleep sooner than one come to rest (kFreshStillBeforeSleep): a level of
  // loose props would otherwise be simulated whole for its first seconds.
  // One placed in the air moves at once and is not held back.
  s->quickRest = rb.sleepWhenResting_ && !rb.isKinematic_;
  bodies.push_back(std::move(s));
  ++bodiesVersion;
  bodiesDirty = true;
  MarkSubtreeDirty(rb.gameObject());
}

void PhysicsWorldImpl::RemoveFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
  if (b.presentSlot + 1 != present.size()) {
    present[b.presentSlot] = present.back();
    present[b.presentSlot]->presentSlot = b.presentSlot;
  }
  present.pop_back();
  ++bodiesVersion;
  ForgetHistoryIfEmpty();
}

// An emptied world (a scene unloaded whole) starts its broadphase afresh:
// the order in which it finds pairs, and so the order contacts are solved
// in, would otherwise depend on every scene played before, and a race would
// not come out the same in a fresh game as in the middle of one.
void PhysicsWorldImpl::ForgetHistoryIfEmpty() {
  if (world.getNumCollisionObjects() == 0) broadphase.resetPool(&dispatcher);
}

void PhysicsWorldImpl::AddToWorld(BodyState& b) {
  if (b.inWorld) return;
  world.addRigidBody(b.body.get(), kObjectGroup, kObjectMask);
  ApplySleepPolicy(b);
  b.stillSyncs = 0;
  b.inWorld = true;
  b.presentSlot = present.size();
  present.push_back(&b);
  ++bodiesVersion;
}

void PhysicsWorldImpl::ApplySleepPolicy(BodyState& b) {
  if (b.rb->sleepWhenResting_ && !b.rb->isKinematic_) {
    b.body->setSleepingThresholds(0.3f, 0.5f);
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
  } else {
    b.body->setSleepingThresholds(0, 0);
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  }
}

void PhysicsWorldImpl::RemoveBody(Rigidbody& rb) {
  BodyState* s = rb.state_;
  if (!s) return;
  rb.velocity_ = ToGlm(s->body->getLinearVelocity());
  rb.angularVelocity_ = ToGlm(s->body->getAngularVelocity());
  RemoveFromWorld(*s);
  if (s->held) LeaveCell(*s);
  for (ColliderState* c : s->children) {
    c->body = nullptr;
    c->childIndex = -1;
    Bury(std::move(c->shape));  // the compound goes with the body; the shape is rebuilt
    MarkDirty(*c);
  }
  for (ColliderState* c : s->riders) {
    c->body = nullptr;
    c->entry.body = nullptr;
    MarkDirty(*c);
  }
  Forget(*s);
  rb.state_ = nullptr;
  std::erase(mirrored[&rb.transform()].bodies, s);
  UnwatchIfUnused(rb.transform());
  SwapRemove(bodies, s->index);
  ++bodiesVersion;
  // Colliders below may now belong to a body further up.
  MarkSubtreeDirty(rb.gameObject());
}

void PhysicsWorldImpl::AddCollider(Collider& c) {
  auto s = std::make_unique<ColliderState>();
  s->collider = &c;
  s->id = c.Id();
  s->key = KeyOf(c);
  s->index = colliders.size();
  c.state_ = s.get();
  mirrored[&c.transform()].colliders.push_back(s.get());
  MarkDirty(*s);
  colliders.push_back(std::move(s));
}

void PhysicsWorldImpl::RemoveCollider(Collider& c) {
  ColliderState* s = c.state_;
  if (!s) return;
  Detach(*s);
  if (s->queued) std::erase(dirty, s);
  Forget(*s);
  c.state_ = nullptr;
  std::erase(mirrored[&c.transform()].colliders, s);
  UnwatchIfUnused(c.transform());
  SwapRemove(colliders, s->index);
}

void PhysicsWorldImpl::Detach(ColliderState& s) {
  if (s.object) {
    if (!s.parked) world.removeCollisionObject(s.object.get());
    s.parked = false;
    LeaveCell(s);
    std::erase(ownObjects, &s);
    ownOrderStale = true;
    Forget(s);
    if (s.body) std::erase(s.body->riders, &s);
    s.object.reset();
    ForgetHistoryIfEmpty();
  } else if (s.body) {
    std::erase(s.body->children, &s);
    s.body->rebuild = true;
    bodiesDirty = true;
  }
  Bury(std::move(s.shape));
  s.body = nullptr;
  s.childIndex = -1;
}

void PhysicsWorldImpl::RefreshEntry(ColliderState& s) {
  s.entry.collider = &s;
  s.entry.body = s.body;
  s.entry.trigger = s.placedTrigger;
  s.entry.dynamic = false;
  s.entry.layers = 1u << s.layer;
  s.entry.collidesWith = physics_settings::CollisionMask(s.layer);
  s.entry.moved = true;
}

void PhysicsWorldImpl::RefreshEntry(BodyState& b) {
  b.entry.body = &b;
  b.entry.collider = nullptr;
  b.entry.trigger = false;
  b.entry.dynamic = !b.rb->isKinematic_;
  b.entry.layers = 0;
  b.entry.collidesWith = 0;
  b.entry.moved = true;
  for (ColliderState* c : b.children) {
    b.entry.layers |= 1u << c->layer;
    b.entry.collidesWith |= physics_settings::CollisionMask(c->layer);
  }
}

void PhysicsWorldImpl::ResolveCollider(ColliderState& s) {
  s.dirty = false;
  Collider& c = *s.collider;
  c.transform().MarkPhysicsRelevant();
  feed.Watch(c.transform());
  Rigidbody* rb = FindBody(c);
  BodyState* target = rb ? rb->state_ : nullptr;
  bool trigger = c.isTrigger_;
  Transform& t = c.transform();
  glm::vec3 scale = t.lossyScale();
  ShapeDims dims = DimsOf(c, scale);
  int layer = std::clamp(c.gameObject().Layer(), 0, 31);
  bool ownObject = trigger || !target;
  bool same = s.shape && s.body == target && s.placedTrigger == trigger && (s.object != nullptr) == ownObject &&
              dims == s.dims && layer == s.layer;
  if (same) {
    // Only the placement or the surface of the shape may have changed.
    s.pose = glm::vec3(1e30f);
    s.scale = scale;
    if (ownObject) {
      ApplySurface(*s.object, c);
      NotePose(s);
    }
    if (!ownObject) {
      target->rebuild = true;
      bodiesDirty = true;
    }
    return;
  }
  Detach(s);
  s.dims = dims;
  s.shape = MakeShape(dims);
  s.shape->setUserPointer(&s);
  s.layer = layer;
  s.placedTrigger = trigger;
  s.body = target;
  s.scale = scale;
  if (!ownObject) {
    target->children.push_back(&s);
    target->rebuild = true;
    bodiesDirty = true;
    return;
  }
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  int flags = 0;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (target) {
    // A trigger riding a body: moved by us every step, never asleep.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    target->riders.push_back(&s);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  s.object->setCollisionFlags(flags);
  ApplySurface(*s.object, c);
  RefreshEntry(s);
  s.object->setUserPointer(&s.entry);
  glm::vec3 p = t.position();
  glm::quat r = t.rotation();
  s.object->setWorldTransform(ShapePose(c, p, r, scale));
  s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
  s.pose = p;
  s.rot = r;
  // A still piece in a far cell, or a trigger on a body held out of reach,
  // waits out of Bullet with the rest of them.
  s.parked = target ? target->held : JoinCell(s);
  if (!s.parked) {
    world.addCollisionObject(s.object.get(), kObjectGroup, kObjectMask);
    // Static objects stay out of Bullet's per-step box update.
    s.object->forceActivationState(target ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  }
  s.ownIndex = ownObjects.size();
  ownObjects.push_back(&s);
  NotePose(s);
}

void PhysicsWorldImpl::RebuildBody(BodyState& b) {
  b.rebuild = false;
  if (b.held) {
    LeaveCell(b);
    SetRidersParked(b, false);
  }
  b.held = false;  // it comes back; the next look at its reach may hold it again
  b.stillSyncs = 0;
  NotePose(b);
  Rigidbody& rb = *b.rb;
  RemoveFromWorld(b);
  Transform& bt = rb.transform();
  glm::vec3 bp = bt.position();
  glm::quat br = bt.rotation();
  glm::quat inv = glm::inverse(br);

  // Body-relative shape poses, and the centre of mass they make.
  struct Local {
    glm::vec3 p;
    glm::quat r;
  };
  std::vector<Local> locals;
  locals.reserve(b.children.size());
  glm::vec3 weighted(0.0f);
  float volume = 0;
  for (ColliderState* c : b.children) {
    Transform& ct = c->collider->transform();
    glm::vec3 scale = ct.lossyScale();
    glm::vec3 objPos = ct.position();
    glm::quat objRot = ct.rotation();
    glm::vec3 center = objPos + objRot * ScaledCenterOf(*c->collider, scale);
    Local l{inv * (center - bp), inv * objRot};
    locals.push_back(l);
    c->pose = inv * (objPos - bp);
    c->rot = l.r;
    c->scale = scale;
    c->layer = std::clamp(c->collider->gameObject().Layer(), 0, 31);
    float v = std::max(Volume(c->dims), 1e-9f);
    weighted += l.p * v;
    volume += v;
  }
  glm::vec3 automatic = volume > 0 ? weighted / volume : glm::vec3(0.0f);
  float friction = 0, bounciness = 0;
  for (ColliderState* c : b.children) {
    friction += c->collider->friction();
    bounciness += c->collider->bounciness();
  }
  float count = std::max<float>(1, static_cast<float>(b.children.size()));
  b.body->setFriction(b.children.empty() ? 0.6f : friction / count);
  b.body->setRestitution(bounciness / count);
  b.com = rb.customCenterOfMass_ ? rb.centerOfMass_ : automatic;

  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    compound->addChildShape(btTransform(ToBt(locals[i].r), ToBt(locals[i].p - b.com)), b.children[i]->shape.get());
    b.children[i]->childIndex = static_cast<int>(i);
  }
  // A body of one collider on its own object, centred on its centre of
  // mass (a crate, a brick), collides through that shape itself: a compound
  // around a single child costs a tree walk and a nested algorithm per pair
  // and step for nothing. The compound is kept for the inertia, so the body
  // turns as before.
  b.direct = b.children.size() == 1 && &b.children[0]->collider->transform() == &bt &&
             locals[0].p == glm::vec3(0.0f) && b.com == glm::vec3(0.0f);
  b.body->setCollisionShape(b.direct ? b.children[0]->shape.get() : static_cast<btCollisionShape*>(compound.get()));
  b.compound = std::move(compound);

  bool wasKinematic = (b.body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
  if (rb.isKinematic_) {
    b.body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (!b.children.empty()) b.compound->calculateLocalInertia(rb.mass_, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * rb.mass_);  // a 0.5 m ball's, for a body with no shape
    for (int i = 0; i < 3; ++i) inertia[i] = std::max(inertia[i], 1e-6f * rb.mass_);
    b.body->setMassProps(rb.mass_, inertia);
    if (wasKinematic) {
      // A body let go starts at rest, not with the speed it was moved at.
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  b.body->updateInertiaTensor();

  glm::vec3 lin = ZeroFrozen(glm::vec3(1.0f), rb.constraints_, false);
  glm::vec3 ang = ZeroFrozen(glm::vec3(1.0f), rb.constraints_, true);
  b.body->setLinearFactor(ToBt(lin));
  b.body->setAngularFactor(ToBt(ang));

  if (rb.useGravity_) {
    b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(world.getGravity());
  } else {
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(btVector3(0, 0, 0));
  }

  float ccd = 0;
  if (rb.collisionDetection_ == CollisionDetectionMode::Continuous && !b.children.empty()) {
    ccd = 1e30f;
    for (ColliderState* c : b.children) ccd = std::min(ccd, InnerRadius(c->dims));
  }
  // Bullet's own motion clamping skips compound shapes, so the world sweeps
  // these bodies itself (SweepContinuous).
  b.ccdRadius = ccd * 0.9f;

  btTransform pose = BodyPose(bp, br, b.com);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
  b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
  b.writtenPos = bp;
  b.writtenRot = br;
  RefreshEntry(b);
  AddToWorld(b);
  BringInAround(b);
}

}  // namespace engine
