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

// Children of compounds filtered by the layer matrix (the broadphase only
// sees whole bodies).
bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
  auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
  auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
  if (!sa || !sb) return true;
  return (physics_settings::CollisionMask(sa->layer) >> sb->layer) & 1u;
}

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
  // Five solver passes instead of Bullet's ten: what this game stacks (two
  // rows of crates, a wall of bricks, racers on a flat road) settles the
  // same, races come out alike, and the solver is the largest part of a step.
  // Turning off split impulses won nothing measurable and is left on.
  world.getSolverInfo().m_numIterations = 5;
  gDeactivationTime = kStillBeforeSleep;  // Bullet's, for every world: the props' rule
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
    if (c->object && !c->parked) world.removeCollisionObject(c->object.get());
    c->collider->state_ = nullptr;
    c->collider->world_ = nullptr;
  }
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
    if (!s->parked) world.refreshBroadphaseProxy(s->object.get());
  }
  for (auto& b : bodies) {
    RefreshEntry(*b);
    if (b->inWorld) world.refreshBroadphaseProxy(b->body.get());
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
    // Bullet boxed the bodies where the step began; a query wants them
    // where it left them. What the step did not move is boxed right.
    for (BodyState* b : reboxed)
      if (b->inWorld) world.updateSingleAabb(b->body.get());
    reboxed.clear();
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
  for (BodyState* bp : present) {
    BodyState& b = *bp;
    if (b.quickRest) {
      // Bullet lets a still body sleep once this has counted up to
      // kStillBeforeSleep; starting the count here shortens the wait.
      if (!b.rb->isKinematic_) b.body->setDeactivationTime(kStillBeforeSleep - kFreshStillBeforeSleep);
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
  reboxed.clear();
  ++steps;
  lastDt = dt;
  ApplyReach();
  Sync();
  PrepareStep(dt);
  world.stepSimulation(dt, 0, dt);
  // What is out of Bullet keeps its mark: it is placed afresh on its return.
  const btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (auto* e = static_cast<Entry*>(objects[i]->getUserPointer())) e->moved = false;
  AfterStep();
  aabbsStale = true;
  syncedEdits = Transform::PhysicsEdits();  // the poses just written are the world's own
  Deliver();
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
