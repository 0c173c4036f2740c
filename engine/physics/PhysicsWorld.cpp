#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {
namespace {

// Contacts closer than this count as touching for collision reports; Bullet
// keeps manifold points a little beyond touch so that resting contacts are
// stable.
constexpr float kTouchDistance = 0.01f;
constexpr short kGroup = btBroadphaseProxy::DefaultFilter;
constexpr short kMask = btBroadphaseProxy::AllFilter;

// Children of compounds filtered by the layer matrix (the broadphase only
// sees whole bodies).
bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
  auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
  auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
  if (!sa || !sb) return true;
  return (physics_settings::CollisionMask(sa->layer) >> sb->layer) & 1u;
}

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

ColliderState* ChildOf(BodyState* b, int index) {
  if (!b || b->children.empty()) return nullptr;
  if (index >= 0 && static_cast<std::size_t>(index) < b->children.size()) return b->children[static_cast<std::size_t>(index)];
  return b->children.size() == 1 ? b->children[0] : nullptr;
}

glm::vec3 ZeroFrozen(glm::vec3 v, RigidbodyConstraints c, bool rotation) {
  int base = rotation ? static_cast<int>(RigidbodyConstraints::FreezeRotationX)
                      : static_cast<int>(RigidbodyConstraints::FreezePositionX);
  for (int i = 0; i < 3; ++i)
    if (static_cast<int>(c) & (base << i)) v[i] = 0;
  return v;
}

glm::vec3 ClampSpin(glm::vec3 w, float max) {
  float len2 = glm::dot(w, w);
  if (len2 > max * max && len2 > 0) w *= max / std::sqrt(len2);
  return w;
}

btTransform BodyPose(glm::vec3 p, glm::quat r, glm::vec3 com) { return btTransform(ToBt(r), ToBt(p + r * com)); }

// The shape's pose for an object pose.
btTransform ShapePose(const Collider& c, glm::vec3 p, glm::quat r, glm::vec3 scale) {
  return btTransform(ToBt(r), ToBt(p + r * ScaledCenterOf(c, scale)));
}

Rigidbody* FindBody(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsActiveAndEnabled())
        return rb;
  return nullptr;
}

enum class Phase { Begin, Stay, End };

// Friction is the smaller of the two surfaces': a surface made slippery
// (racers, whose speed the vehicle sets) slides on anything. Bounciness
// meets at the average. Objects of other worlds (no entry) keep Bullet's
// own rules.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  if (!a->getUserPointer() || !b->getUserPointer()) return std::min(a->getFriction() * b->getFriction(), 10.0f);
  return std::min(a->getFriction(), b->getFriction());
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  if (!a->getUserPointer() || !b->getUserPointer()) return a->getRestitution() * b->getRestitution();
  return 0.5f * (a->getRestitution() + b->getRestitution());
}

void ApplySurface(btCollisionObject& o, const Collider& c) {
  o.setFriction(c.friction());
  o.setRestitution(c.bounciness());
}

}  // namespace

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* e0 = static_cast<Entry*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
  auto* e1 = static_cast<Entry*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
  if (!e0 || !e1)
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) && (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
  if (e0->body == e1->body) return false;  // a body's own parts, or two static colliders
  // Without a simulated body or a trigger there is nothing to solve or report.
  if (!e0->dynamic && !e1->dynamic && !e0->trigger && !e1->trigger) return false;
  return (e0->layers & e1->collidesWith) != 0;
}

namespace {
// Bullet's pass over the overlapping pairs, with two changes. A pair where
// neither side is simulated and neither was placed or moved since the last
// pass keeps its contacts (a still wall's bricks inside its own trigger, a
// long level's pieces). A trigger pair otherwise starts from no points, so
// its overlap is found afresh each pass.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* e0 = static_cast<Entry*>(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserPointer());
  auto* e1 = static_cast<Entry*>(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserPointer());
  if (pair.m_algorithm && e0 && e1) {
    if (!e0->dynamic && !e1->dynamic && !e0->moved && !e1->moved) return;
    if (e0->trigger || e1->trigger) {
      btManifoldArray held;
      pair.m_algorithm->getAllContactManifolds(held);
      for (int i = 0; i < held.size(); ++i) held[i]->clearManifold();
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
}  // namespace

// ---- PhysicsWorldImpl --------------------------------------------------------------

// An object with hundreds of colliders inside a trigger zone gets an event
// per collider and step; walking all its components for each event made the
// step's cost grow with the square of their number. The walk is over the
// components that may answer, looked up once per structure change.
const std::vector<ObjectId>& PhysicsWorldImpl::Listeners(GameObject& o, ContactHook hook) {
  const std::uint64_t version = Engine::Current().StructureVersion();
  if (version != listenersVersion) {
    for (auto& map : listeners) map.clear();
    listenersVersion = version;
  }
  auto [it, fresh] = listeners[hook - kTriggerBegin].try_emplace(KeyOf(o));
  if (fresh) {
    const auto bit = static_cast<std::uint16_t>(1u << hook);
    const auto& comps = o.Components();
    for (std::size_t k = 1; k < comps.size(); ++k)  // 0 is the transform
      if (!(comps[k]->silentHooks_ & bit)) it->second.push_back(comps[k]->Id());
  }
  return it->second;
}

template <class F>
void PhysicsWorldImpl::CallContactHook(GameObject& o, ContactHook hook, F&& call) {
  const ObjectId oid = o.Id();
  const auto bit = static_cast<std::uint16_t>(1u << hook);
  // A copy: a hook may add or remove components, which rebuilds the list.
  const std::vector<ObjectId> list = Listeners(o, hook);
  bool learned = false;
  for (ObjectId id : list) {
    auto* c = static_cast<Component*>(Object::Lookup(id));
    if (!c || &c->gameObject() != &o) continue;
    if (c->WasStarted() && c->IsActiveAndEnabled() && !c->IsDestroyPending()) {
      const unsigned long long before = Component::EmptyHookCalls();
      call(*c);
      if (Component::EmptyHookCalls() != before) {
        c->silentHooks_ |= bit;
        learned = true;
        continue;  // nothing ran, nothing changed
      }
    }
    if (!Object::Lookup(oid) || !o.ActiveInHierarchy()) break;
  }
  if (learned && Object::Lookup(oid)) listeners[hook - kTriggerBegin].erase(KeyOf(o));
}

PhysicsWorldImpl::PhysicsWorldImpl() {
  gCompoundChildShapePairCallback = &ChildPairFilter;
  gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  dispatcher.setNearCallback(&NearCallback);
  // Static colliders are moved by us only, and we refresh their boxes then.
  world.setForceUpdateAllAabbs(false);
  world.setGravity(ToBt(physics_settings::Gravity()));
  settingsVersion = physics_settings::Version();
  scratch.contacts.reserve(16);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components normally leave before the world goes; any still here are
  // unhooked so they do not reach into a dead world.
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->body.get());
    b->rb->state_ = nullptr;
    b->rb->world_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object) world.removeCollisionObject(c->object.get());
    c->collider->state_ = nullptr;
    c->collider->world_ = nullptr;
  }
}

void PhysicsWorldImpl::Bury(std::unique_ptr<btCollisionShape> shape) {
  if (shape) graveyard.push_back(std::move(shape));
}

void PhysicsWorldImpl::MarkDirty(ColliderState& s) {
  s.dirty = true;
  s.stamp = 0;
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
  rb.transform().MarkPhysicsRelevant();
  ApplySleepPolicy(*s);
  // A prop that starts out at rest (a level's crates, a barricade's boxes)
  // may sleep after half a second of stillness rather than two: a level of
  // loose props would otherwise be simulated whole for its first seconds.
  // One placed in the air moves at once and is not held back.
  s->quickRest = rb.sleepWhenResting_ && !rb.isKinematic_;
  bodies.push_back(std::move(s));
  bodiesDirty = true;
  MarkSubtreeDirty(rb.gameObject());
}

void PhysicsWorldImpl::RemoveFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorldImpl::AddToWorld(BodyState& b) {
  if (b.inWorld) return;
  world.addRigidBody(b.body.get(), kGroup, kMask);
  ApplySleepPolicy(b);
  b.stillSyncs = 0;
  b.inWorld = true;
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
  rb.state_ = nullptr;
  std::size_t i = s->index;
  if (i + 1 != bodies.size()) {
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = i;
  }
  bodies.pop_back();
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
  MarkDirty(*s);
  colliders.push_back(std::move(s));
}

void PhysicsWorldImpl::RemoveCollider(Collider& c) {
  ColliderState* s = c.state_;
  if (!s) return;
  Detach(*s);
  if (s->queued) std::erase(dirty, s);
  c.state_ = nullptr;
  std::size_t i = s->index;
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
  }
  colliders.pop_back();
}

void PhysicsWorldImpl::Detach(ColliderState& s) {
  if (s.object) {
    world.removeCollisionObject(s.object.get());
    std::erase(ownObjects, &s);
    if (s.body) std::erase(s.body->riders, &s);
    s.object.reset();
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
  s.stamp = 0;
  Collider& c = *s.collider;
  c.transform().MarkPhysicsRelevant();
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
    if (ownObject) ApplySurface(*s.object, c);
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
  world.addCollisionObject(s.object.get(), kGroup, kMask);
  // Static objects stay out of Bullet's per-step box update.
  s.object->forceActivationState(target ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  ownObjects.push_back(&s);
}

void PhysicsWorldImpl::RebuildBody(BodyState& b) {
  b.rebuild = false;
  b.stamp = 0;
  b.stillSyncs = 0;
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
  b.body->setCollisionShape(compound.get());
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
}

void PhysicsWorldImpl::ApplySettings() {
  glm::vec3 g = physics_settings::Gravity();
  if (ToGlm(world.getGravity()) != g) world.setGravity(ToBt(g));
  unsigned v = physics_settings::Version();
  if (v == settingsVersion) return;
  settingsVersion = v;
  // The layer matrix changed: pairs the broadphase already holds must be
  // filtered again, so every object gets a fresh proxy.
  for (ColliderState* s : ownObjects) {
    RefreshEntry(*s);
    world.refreshBroadphaseProxy(s->object.get());
  }
  for (auto& b : bodies) {
    RefreshEntry(*b);
    if (b->inWorld) world.refreshBroadphaseProxy(b->body.get());
  }
}

// Pose syncs a kinematic body must find it unmoved before it is put to sleep.
constexpr int kKinematicRestSyncs = 25;

void PhysicsWorldImpl::SyncPoses() {
  for (ColliderState* s : ownObjects) {
    Transform& t = s->collider->transform();
    int layer = s->collider->gameObject().Layer();
    if (layer != s->layer) {
      MarkDirty(*s);
      continue;
    }
    const std::uint64_t stamp = t.ChainStamp();
    if (stamp == s->stamp) continue;
    glm::vec3 p = t.position();
    glm::quat r = t.rotation();
    glm::vec3 scale = t.lossyScale();
    if (scale != s->scale) {
      s->scale = scale;
      if (DimsOf(*s->collider, scale) != s->dims) {
        MarkDirty(*s);
        continue;
      }
      s->pose = glm::vec3(1e30f);  // same size, but the centre offset scales
    }
    s->stamp = stamp;
    if (p == s->pose && r == s->rot) continue;
    s->pose = p;
    s->rot = r;
    s->entry.moved = true;
    s->object->setWorldTransform(ShapePose(*s->collider, p, r, scale));
    if (!s->body) world.updateSingleAabb(s->object.get());
  }

  for (auto& bp : bodies) {
    BodyState& b = *bp;
    if (!b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    Transform& t = rb.transform();
    if (rb.isKinematic_ && !b.hasMovePos && !b.hasMoveRot) {
      // A kinematic body and colliders that nothing moved keep the pose Bullet
      // has (the step then sees no motion, as it would for the same pose).
      std::uint64_t stamp = t.ChainStamp();
      bool sameLayers = true;
      for (ColliderState* c : b.children) {
        stamp = std::max(stamp, c->collider->transform().ChainStamp());
        sameLayers = sameLayers && c->collider->gameObject().Layer() == c->layer;
      }
      if (sameLayers && stamp == b.stamp) {
        // Left alone for a while, it sleeps: Bullet then stops boxing it and
        // working out its motion every step (a long level's still walls).
        if (++b.stillSyncs == kKinematicRestSyncs) body.forceActivationState(ISLAND_SLEEPING);
        continue;
      }
      b.stamp = stamp;
    } else {
      b.stamp = 0;
    }
    if (b.stillSyncs >= kKinematicRestSyncs) {
      body.forceActivationState(DISABLE_DEACTIVATION);
      body.activate(true);
    }
    b.stillSyncs = 0;
    b.entry.moved = true;
    glm::vec3 p = t.position();
    glm::quat r = t.rotation();
    if (rb.isKinematic_) {
      // Only the world pose is set, never the interpolation pose: at the
      // step Bullet works out the velocity that took the body there, so it
      // pushes what is in the way. A MovePosition target waits for the step.
      glm::vec3 tp = b.hasMovePos ? b.movePos : p;
      glm::quat tr = b.hasMoveRot ? b.moveRot : r;
      body.setWorldTransform(BodyPose(tp, tr, b.com));
    } else if (b.showingBlend && p == b.shownPos && r == b.shownRot) {
      // The in-between pose shown for drawing: not a move of the body.
    } else if (p != b.writtenPos || r != b.writtenRot) {
      btTransform pose = BodyPose(p, r, b.com);
      if (rb.sleepWhenResting_) body.activate(true);
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      b.writtenPos = p;
      b.writtenRot = r;
      // A teleport is not drawn as a slide from where it was.
      b.prevPos = b.curPos = p;
      b.prevRot = b.curRot = r;
      b.posesKnown = true;
      b.showingBlend = false;
    }

    // Child colliders that moved against the body (animated parts).
    bool reshaped = false;
    glm::quat inv = glm::inverse(r);
    for (ColliderState* c : b.children) {
      Transform& ct = c->collider->transform();
      if (c->collider->gameObject().Layer() != c->layer) {
        reshaped = true;
        continue;
      }
      glm::vec3 scale = ct.lossyScale();
      bool rescaled = scale != c->scale;
      if (rescaled) {
        c->scale = scale;
        if (DimsOf(*c->collider, scale) != c->dims) {
          MarkDirty(*c);
          continue;
        }
      }
      if (&ct == &t && !rescaled) continue;
      glm::vec3 cp = inv * (ct.position() - p);
      glm::quat cr = inv * ct.rotation();
      if (cp == c->pose && cr == c->rot && !rescaled) continue;
      c->pose = cp;
      c->rot = cr;
      glm::vec3 center = cp + cr * ScaledCenterOf(*c->collider, scale);
      b.compound->updateChildTransform(c->childIndex, btTransform(ToBt(cr), ToBt(center - b.com)), true);
    }
    if (reshaped) {
      b.rebuild = true;
      bodiesDirty = true;
    }
  }
}

void PhysicsWorldImpl::Sync() {
  ApplySettings();
  // Rounds: resolving a collider may rebuild a body, and a body's change of
  // layer or scale found while syncing poses comes back as dirt.
  for (int round = 0; round < 2; ++round) {
    if (!dirty.empty()) {
      std::vector<ColliderState*> list;
      list.swap(dirty);
      for (ColliderState* s : list) s->queued = false;
      for (ColliderState* s : list)
        ResolveCollider(*s);
    }
    if (bodiesDirty) {
      bodiesDirty = false;
      for (auto& b : bodies)
        if (b->rebuild) RebuildBody(*b);
    }
    graveyard.clear();
    SyncPoses();
    if (dirty.empty() && !bodiesDirty) break;
  }
  if (aabbsStale) {
    world.updateAabbs();
    aabbsStale = false;
  }
  syncedEdits = Transform::PhysicsEdits();
}

void PhysicsWorldImpl::SyncForQuery() {
  // Frame code asks many queries between two steps (a probe per wheel, per
  // frame): when nothing the world mirrors has changed, it is in sync.
  if (syncedEdits == Transform::PhysicsEdits() && dirty.empty() && !bodiesDirty && !aabbsStale &&
      settingsVersion == physics_settings::Version())
    return;
  Sync();
}

void PhysicsWorldImpl::PrepareStep(float dt) {
  for (auto& bp : bodies) {
    BodyState& b = *bp;
    if (!b.inWorld) continue;
    if (b.quickRest) {
      // Bullet lets a still body sleep once this has counted up to its
      // global two seconds; starting the count here leaves half a second.
      if (!b.rb->isKinematic_) b.body->setDeactivationTime(1.5f);
      b.quickRest = false;
    }
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic_) {
      b.movedToTarget = b.hasMovePos || b.hasMoveRot;
      b.stepVelocity = ToGlm(body.getLinearVelocity());  // as Bullet worked it out last step
    } else {
      btVector3 v = body.getLinearVelocity();
      btVector3 w = body.getAngularVelocity();
      if (rb.drag_ > 0) v *= 1.0f / (1.0f + rb.drag_ * dt);
      if (rb.angularDrag_ > 0) w *= 1.0f / (1.0f + rb.angularDrag_ * dt);
      body.setLinearVelocity(v);
      body.setAngularVelocity(ToBt(ClampSpin(ToGlm(w), rb.maxAngularVelocity_)));
      b.stepVelocity = ToGlm(v);
      b.stepFrom = body.getWorldTransform().getOrigin();
    }
    b.hasMovePos = b.hasMoveRot = false;
  }
}

void PhysicsWorldImpl::Step(float dt) {
  aabbsStale = false;  // the step boxes every moving object itself
  Sync();
  PrepareStep(dt);
  world.stepSimulation(dt, 0, dt);
  for (ColliderState* s : ownObjects) s->entry.moved = false;
  for (auto& b : bodies) b->entry.moved = false;
  AfterStep();
  aabbsStale = true;
  syncedEdits = Transform::PhysicsEdits();  // the poses just written are the world's own
  Deliver();
}

namespace {
// The nearest thing with a contact response on the way of a swept body.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, BodyState& self, const LayerFilter& filter)
      : ClosestConvexResultCallback(from, to), self(self), filter(filter), motion(to - from) {}
  BodyState& self;
  const LayerFilter& filter;
  btVector3 motion;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* e = static_cast<Entry*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    if (!e || e->trigger || e->body == &self) return false;
    return filter.needBroadphaseCollision(proxy, self.body->getBroadphaseHandle());
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(motion) >= 0) return 1;  // moving away from it
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

void PhysicsWorldImpl::SweepContinuous(BodyState& b) {
  btTransform pose = b.body->getWorldTransform();
  btVector3 to = pose.getOrigin();
  btVector3 motion = to - b.stepFrom;
  if (motion.length2() <= b.ccdRadius * b.ccdRadius * 0.25f) return;
  btSphereShape probe(b.ccdRadius);
  SweepCallback cb(b.stepFrom, to, b, filter);
  btTransform from(pose.getRotation(), b.stepFrom), end(pose.getRotation(), to);
  world.convexSweepTest(&probe, from, end, cb);
  if (!cb.hasHit()) return;
  // Stop where it met the obstacle, keeping its velocity: the next step's
  // contact there does the rest, as for any slow body.
  pose.setOrigin(b.stepFrom + motion * cb.m_closestHitFraction);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
}

void PhysicsWorldImpl::DynamicBodiesByDepth() {
  // Parents before children: a body under another body keeps the pose the
  // simulation gave it, rather than being carried by its parent's move.
  writeOrder.clear();
  for (auto& bp : bodies) {
    BodyState& b = *bp;
    if (!b.inWorld || b.rb->isKinematic_) continue;
    int depth = 0;
    for (const Transform* t = b.rb->transform().parent(); t; t = t->parent()) ++depth;
    writeOrder.push_back({depth, &b});
  }
  if (writeOrder.size() > 1)
    std::stable_sort(writeOrder.begin(), writeOrder.end(), [](auto& x, auto& y) { return x.first < y.first; });
}

void PhysicsWorldImpl::AfterStep() {
  for (auto& bp : bodies)
    if (bp->inWorld && !bp->rb->isKinematic_ && bp->ccdRadius > 0) SweepContinuous(*bp);
  DynamicBodiesByDepth();
  for (auto& [depth, bp] : writeOrder) {
    BodyState& b = *bp;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const btTransform& wt = body.getWorldTransform();
    glm::quat r = ToGlm(wt.getRotation());
    glm::vec3 p = ToGlm(wt.getOrigin()) - r * b.com;
    b.prevPos = b.posesKnown ? b.curPos : p;
    b.prevRot = b.posesKnown ? b.curRot : r;
    b.curPos = p;
    b.curRot = r;
    b.posesKnown = true;
    b.showingBlend = false;
    Transform& t = rb.transform();
    if (depth > 0) {
      t.SetPosition(p);
      t.SetRotation(r);
      b.writtenPos = t.position();
      b.writtenRot = t.rotation();
    } else {
      t.SetLocalPosition(p);
      t.SetLocalRotation(r);
      b.writtenPos = p;
      b.writtenRot = r;
    }
    glm::vec3 w = ToGlm(body.getAngularVelocity());
    glm::vec3 clamped = ClampSpin(w, rb.maxAngularVelocity_);
    if (clamped != w) body.setAngularVelocity(ToBt(clamped));
  }
  // Kinematic bodies sent to a target end up there; the others stay where
  // their transforms (and their parents) put them.
  for (auto& bp : bodies) {
    BodyState& b = *bp;
    if (!b.inWorld || !b.rb->isKinematic_ || !b.movedToTarget) continue;
    b.movedToTarget = false;
    const btTransform& wt = b.body->getWorldTransform();
    glm::quat r = ToGlm(wt.getRotation());
    glm::vec3 p = ToGlm(wt.getOrigin()) - r * b.com;
    Transform& t = b.rb->transform();
    t.SetPosition(p);
    t.SetRotation(r);
  }
}

// ---- drawing between steps ---------------------------------------------------------

void PhysicsWorldImpl::ShowBetweenSteps(float blend) {
  if (!interpolate) return;
  blend = std::clamp(blend, 0.0f, 1.0f);
  DynamicBodiesByDepth();
  // Which to blend is settled before any moves, since moving a parent
  // carries its children along.
  for (auto& [depth, bp] : writeOrder) {
    BodyState& b = *bp;
    const Transform& t = b.rb->transform();
    // Moved by code since the step: that pose stands (the next sync takes it).
    const bool asSimulated = b.posesKnown && t.position() == b.writtenPos && t.rotation() == b.writtenRot;
    depth = asSimulated && (b.prevPos != b.curPos || b.prevRot != b.curRot) ? depth : -1;
  }
  for (auto& [depth, bp] : writeOrder) {
    if (depth < 0) continue;
    BodyState& b = *bp;
    Transform& t = b.rb->transform();
    t.SetPosition(glm::mix(b.prevPos, b.curPos, blend));
    t.SetRotation(glm::slerp(b.prevRot, b.curRot, blend));
    b.shownPos = t.position();
    b.shownRot = t.rotation();
    b.showingBlend = true;
  }
}

void PhysicsWorldImpl::ShowSimulated() {
  // First which ones still show the in-between pose, then the restore,
  // parents first: putting a parent back carries its children along.
  DynamicBodiesByDepth();
  for (auto& [depth, bp] : writeOrder) {
    BodyState& b = *bp;
    const Transform& t = b.rb->transform();
    if (b.showingBlend && (t.position() != b.shownPos || t.rotation() != b.shownRot)) b.showingBlend = false;
  }
  for (auto& [depth, bp] : writeOrder) {
    BodyState& b = *bp;
    if (!b.showingBlend) continue;
    Transform& t = b.rb->transform();
    t.SetPosition(b.curPos);
    t.SetRotation(b.curRot);
    b.writtenPos = t.position();
    b.writtenRot = t.rotation();
    b.showingBlend = false;
  }
}

// ---- contacts ----------------------------------------------------------------------

namespace {
// A side of a contact that does nothing this step: asleep, or never moved by
// the simulation (static colliders, kinematic bodies).
bool Resting(const btCollisionObject& o) {
  return o.getActivationState() == ISLAND_SLEEPING || o.isStaticOrKinematicObject();
}
}  // namespace

void PhysicsWorldImpl::Deliver() {
  triggers.clear();
  collisions.clear();
  contacts.clear();
  manifolds.clear();

  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    auto* e0 = static_cast<Entry*>(m->getBody0()->getUserPointer());
    auto* e1 = static_cast<Entry*>(m->getBody1()->getUserPointer());
    if (!e0 || !e1) continue;
    if (e0->trigger || e1->trigger) {
      int best = -1;
      float bestDistance = 0;
      for (int p = 0; p < np; ++p) {
        float d = m->getContactPoint(p).getDistance();
        if (d < bestDistance) {
          bestDistance = d;
          best = p;
        }
      }
      if (best >= 0) {
        const btManifoldPoint& pt = m->getContactPoint(best);
        ColliderState* c0 = e0->collider ? e0->collider : ChildOf(e0->body, pt.m_index0);
        ColliderState* c1 = e1->collider ? e1->collider : ChildOf(e1->body, pt.m_index1);
        if (c0 && c1) {
          std::uint64_t k0 = c0->key, k1 = c1->key;
          if (k0 > k1) {
            std::swap(k0, k1);
            std::swap(c0, c1);
          }
          triggers.push_back({k0, k1, c0->id, c1->id});
        }
      }
      // The next collision pass clears these points before finding the
      // overlap afresh (NearCallback), so an exit shows at once rather than
      // when the points age out.
      continue;
    }
    bool touching = false;
    for (int p = 0; p < np && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= kTouchDistance;
    if (!touching) continue;
    std::uint64_t k0 = e0->body ? e0->body->key : e0->collider->key;
    std::uint64_t k1 = e1->body ? e1->body->key : e1->collider->key;
    manifolds.push_back({std::min(k0, k1), std::max(k0, k1), m, k0 > k1});
  }

  std::sort(triggers.begin(), triggers.end());
  triggers.erase(std::unique(triggers.begin(), triggers.end(),
                             [](const TriggerPair& x, const TriggerPair& y) { return x.a == y.a && x.b == y.b; }),
                 triggers.end());

  std::sort(manifolds.begin(), manifolds.end());
  for (std::size_t i = 0; i < manifolds.size();) {
    std::size_t j = i;
    CollisionPair cp{};
    cp.a = manifolds[i].a;
    cp.b = manifolds[i].b;
    cp.firstContact = static_cast<std::uint32_t>(contacts.size());
    bool first = true;
    cp.resting = true;
    for (; j < manifolds.size() && manifolds[j].a == cp.a && manifolds[j].b == cp.b; ++j) {
      btPersistentManifold* m = manifolds[j].manifold;
      cp.resting = cp.resting && Resting(*m->getBody0()) && Resting(*m->getBody1());
      bool swapped = manifolds[j].swapped;
      auto* eA = static_cast<Entry*>((swapped ? m->getBody1() : m->getBody0())->getUserPointer());
      auto* eB = static_cast<Entry*>((swapped ? m->getBody0() : m->getBody1())->getUserPointer());
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        if (pt.getDistance() > kTouchDistance) continue;
        int iA = swapped ? pt.m_index1 : pt.m_index0;
        int iB = swapped ? pt.m_index0 : pt.m_index1;
        ColliderState* cA = eA->collider ? eA->collider : ChildOf(eA->body, iA);
        ColliderState* cB = eB->collider ? eB->collider : ChildOf(eB->body, iB);
        if (!cA || !cB) continue;
        if (first) {
          first = false;
          cp.colliderA = cA->id;
          cp.colliderB = cB->id;
          if (eA->body) {
            cp.bodyA = eA->body->id;
            cp.velA = eA->body->stepVelocity;
          }
          if (eB->body) {
            cp.bodyB = eB->body->id;
            cp.velB = eB->body->stepVelocity;
          }
        }
        glm::vec3 onA = ToGlm(swapped ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
        glm::vec3 onB = ToGlm(swapped ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
        glm::vec3 normal = ToGlm(pt.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
        contacts.push_back({onA, onB, normal, pt.getDistance(), cA->id, cB->id});
      }
    }
    cp.contactCount = static_cast<std::uint32_t>(contacts.size()) - cp.firstContact;
    if (!first) collisions.push_back(cp);
    i = j;
  }

  DeliverTriggers();
  DeliverCollisions();
  previousTriggers.swap(triggers);
  previousCollisions.swap(collisions);
  previousContacts.swap(contacts);
}

void PhysicsWorldImpl::SendTrigger(int phase, Collider& self, Collider& other) {
  Rigidbody* body = self.attachedRigidbody();
  GameObject* own = &self.gameObject();
  GameObject* bodyObject = body && &body->gameObject() != own ? &body->gameObject() : nullptr;
  ObjectId otherId = other.Id();
  const ContactHook which = static_cast<Phase>(phase) == Phase::Begin  ? kTriggerBegin
                            : static_cast<Phase>(phase) == Phase::Stay ? kTriggerStay
                                                                       : kTriggerEnd;
  auto hook = [&](Component& c) {
    if (!Object::Lookup(otherId)) return;
    switch (static_cast<Phase>(phase)) {
      case Phase::Begin: c.OnTriggerBegin(other); break;
      case Phase::Stay: c.OnTriggerStay(other); break;
      case Phase::End: c.OnTriggerEnd(other); break;
    }
  };
  ObjectId bodyObjectId = bodyObject ? bodyObject->Id() : ObjectId{};
  if (own->ActiveInHierarchy()) CallContactHook(*own, which, hook);
  if (bodyObject && Object::Lookup(bodyObjectId) && bodyObject->ActiveInHierarchy())
    CallContactHook(*bodyObject, which, hook);
}

bool PhysicsWorldImpl::DeliverTrigger(int phase, const TriggerPair& p) {
  auto* a = static_cast<Collider*>(Object::Lookup(p.ca));
  auto* b = static_cast<Collider*>(Object::Lookup(p.cb));
  if (!a || !b) return false;
  bool end = phase == static_cast<int>(Phase::End);
  // Begin and stay need both still in the world; an end goes to whichever
  // side is still there.
  auto live = [](Collider* c) { return c->state_ != nullptr; };
  if (!end && (!live(a) || !live(b))) return false;
  if (live(a)) SendTrigger(phase, *a, *b);
  a = static_cast<Collider*>(Object::Lookup(p.ca));
  b = static_cast<Collider*>(Object::Lookup(p.cb));
  if (!a || !b) return true;
  if (!end && (!live(a) || !live(b))) return true;
  if (live(b)) SendTrigger(phase, *b, *a);
  return true;
}

void PhysicsWorldImpl::DeliverTriggers() {
  std::size_t i = 0, j = 0;
  auto& now = triggers;
  const auto& was = previousTriggers;
  while (i < now.size() || j < was.size()) {
    if (j >= was.size() || (i < now.size() && now[i] < was[j])) {
      now[i].dropped = !DeliverTrigger(static_cast<int>(Phase::Begin), now[i]);
      ++i;
    } else if (i >= now.size() || was[j] < now[i]) {
      DeliverTrigger(static_cast<int>(Phase::End), was[j++]);
    } else {
      DeliverTrigger(static_cast<int>(Phase::Stay), now[i]);
      ++i;
      ++j;
    }
  }
  std::erase_if(now, [](const TriggerPair& p) { return p.dropped; });
}

bool PhysicsWorldImpl::SendCollision(int phase, const CollisionPair& p, const std::vector<RawContact>& pool, bool sideA) {
  ObjectId selfCollider = sideA ? p.colliderA : p.colliderB;
  ObjectId selfBody = sideA ? p.bodyA : p.bodyB;
  ObjectId otherCollider = sideA ? p.colliderB : p.colliderA;
  ObjectId otherBody = sideA ? p.bodyB : p.bodyA;
  auto* sc = static_cast<Collider*>(Object::Lookup(selfCollider));
  auto* sb = static_cast<Rigidbody*>(Object::Lookup(selfBody));
  auto* oc = static_cast<Collider*>(Object::Lookup(otherCollider));
  auto* ob = static_cast<Rigidbody*>(Object::Lookup(otherBody));
  bool end = phase == static_cast<int>(Phase::End);
  // The receiving party must still be in the world; so must the other one,
  // except for the end of the contact.
  bool selfLive = selfBody.index ? (sb && sb->state_) : (sc && sc->state_);
  bool otherLive = otherBody.index ? (ob && ob->state_) : (oc && oc->state_);
  if (!selfLive || (!end && !otherLive)) return false;
  // A party destroyed since the last step is no longer there to name, but
  // the survivor still hears that the contact ended (with nothing to name).
  if (!oc && !ob && !end) return false;
  GameObject* receiver = sb ? &sb->gameObject() : sc ? &sc->gameObject() : nullptr;
  if (!receiver || !receiver->ActiveInHierarchy()) return false;

  Collision& c = scratch;
  c.collider = oc;
  c.rigidbody = ob;
  c.gameObject = ob ? &ob->gameObject() : oc ? &oc->gameObject() : nullptr;
  glm::vec3 vSelf = sideA ? p.velA : p.velB;
  glm::vec3 vOther = sideA ? p.velB : p.velA;
  c.relativeVelocity = vOther - vSelf;
  c.contacts.clear();
  if (!end) {
    for (std::uint32_t k = 0; k < p.contactCount; ++k) {
      const RawContact& rc = pool[p.firstContact + k];
      ContactPoint cp;
      cp.point = sideA ? rc.pointOnB : rc.pointOnA;
      cp.normal = sideA ? rc.normalOnB : -rc.normalOnB;
      cp.separation = rc.distance;
      cp.thisCollider = static_cast<Collider*>(Object::Lookup(sideA ? rc.colliderA : rc.colliderB));
      cp.otherCollider = static_cast<Collider*>(Object::Lookup(sideA ? rc.colliderB : rc.colliderA));
      c.contacts.push_back(cp);
    }
  }
  ObjectId ocId = otherCollider, obId = otherBody;
  const ContactHook which = static_cast<Phase>(phase) == Phase::Begin  ? kCollisionBegin
                            : static_cast<Phase>(phase) == Phase::Stay ? kCollisionStay
                                                                       : kCollisionEnd;
  CallContactHook(*receiver, which, [&](Component& comp) {
    // The other party may have been destroyed by an earlier listener.
    if (oc && !Object::Lookup(ocId)) c.collider = nullptr;
    if (ob && !Object::Lookup(obId)) c.rigidbody = nullptr;
    switch (static_cast<Phase>(phase)) {
      case Phase::Begin: comp.OnCollisionBegin(c); break;
      case Phase::Stay: comp.OnCollisionStay(c); break;
      case Phase::End: comp.OnCollisionEnd(c); break;
    }
  });
  return true;
}

void PhysicsWorldImpl::DeliverCollisions() {
  std::size_t i = 0, j = 0;
  auto& now = collisions;
  const auto& was = previousCollisions;
  while (i < now.size() || j < was.size()) {
    if (j >= was.size() || (i < now.size() && now[i] < was[j])) {
      bool a = SendCollision(static_cast<int>(Phase::Begin), now[i], contacts, true);
      bool b = SendCollision(static_cast<int>(Phase::Begin), now[i], contacts, false);
      now[i].dropped = !a && !b;
      ++i;
    } else if (i >= now.size() || was[j] < now[i]) {
      SendCollision(static_cast<int>(Phase::End), was[j], previousContacts, true);
      SendCollision(static_cast<int>(Phase::End), was[j], previousContacts, false);
      ++j;
    } else {
      // Resting piles (crates at rest on the road, sleeping bricks) would
      // otherwise be told every step that nothing happened.
      if (!now[i].resting) {
        SendCollision(static_cast<int>(Phase::Stay), now[i], contacts, true);
        SendCollision(static_cast<int>(Phase::Stay), now[i], contacts, false);
      }
      ++i;
      ++j;
    }
  }
  std::erase_if(now, [](const CollisionPair& p) { return p.dropped; });
}

// ---- PhysicsWorld -------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::BeginFrame() { impl_->ShowSimulated(); }
void PhysicsWorld::StepsDone(float blend) { impl_->ShowBetweenSteps(blend); }
void PhysicsWorld::SetInterpolation(bool on) {
  if (!on) impl_->ShowSimulated();
  impl_->interpolate = on;
}
bool PhysicsWorld::Interpolation() const { return impl_->interpolate; }
void PhysicsWorld::Sync() { impl_->Sync(); }
void PhysicsWorld::SyncForQuery() { impl_->SyncForQuery(); }

}  // namespace engine
