// Poses between the transforms and the simulation: moved pieces into Bullet
// before a step, simulated bodies back onto their transforms after it, and
// the in-between poses shown for drawing.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {


void PhysicsWorldImpl::NotePose(ColliderState& s) {
  if (s.poseQueued) return;
  s.poseQueued = true;
  poseOwn.push_back(&s);
}

void PhysicsWorldImpl::NotePose(BodyState& b) {
  if (b.poseQueued) return;
  b.poseQueued = true;
  poseBodies.push_back(&b);
}

// The feed also reports the poses the world wrote itself after a step: a
// simulated body whose transform chain is as the world left it (no stamp
// newer than that write) has nothing to bring back into Bullet.
bool PhysicsWorldImpl::AsWritten(const BodyState& b, const Transform& t) {
  return !b.rb->isKinematic_ && b.posesKnown && !b.showingBlend && b.writtenStamp != 0 &&
         t.ChainStamp() == b.writtenStamp;
}

void PhysicsWorldImpl::NoteMoved(Transform& t) {
  auto it = mirrored.find(&t);
  if (it == mirrored.end()) return;
  for (ColliderState* s : it->second.colliders) {
    if (s->object) NotePose(*s);
    else if (s->body && !AsWritten(*s->body, t)) NotePose(*s->body);
  }
  for (BodyState* b : it->second.bodies)
    if (!AsWritten(*b, t)) NotePose(*b);
}

void PhysicsWorldImpl::Forget(ColliderState& s) {
  if (s.poseQueued) std::erase(poseOwn, &s);
  s.poseQueued = false;
}

void PhysicsWorldImpl::Forget(BodyState& b) {
  std::erase(reboxed, &b);
  if (b.poseQueued) std::erase(poseBodies, &b);
  if (b.restWatched) std::erase(restWatch, &b);
  b.poseQueued = b.restWatched = false;
}

void PhysicsWorldImpl::UnwatchIfUnused(Transform& t) {
  auto it = mirrored.find(&t);
  if (it != mirrored.end()) {
    if (!it->second.colliders.empty() || !it->second.bodies.empty()) return;
    mirrored.erase(it);
  }
  feed.Unwatch(t);
}

void PhysicsWorldImpl::SyncPoses() {
  ++syncCount;
  feed.Drain([this](Transform& t) { NoteMoved(t); });
  // Worked in the order the world keeps them, as if every piece were
  // looked at: Bullet's pair order, and so the simulation, depends on it.
  if (!poseOwn.empty()) {
    if (ownOrderStale) {
      for (std::size_t i = 0; i < ownObjects.size(); ++i) ownObjects[i]->ownIndex = i;
      ownOrderStale = false;
    }
    poseOwnTaken.swap(poseOwn);
    std::sort(poseOwnTaken.begin(), poseOwnTaken.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->ownIndex < y->ownIndex; });
    for (ColliderState* s : poseOwnTaken) s->poseQueued = false;
    for (ColliderState* s : poseOwnTaken)
      if (s->object) SyncOwnPose(*s);
    poseOwnTaken.clear();
  }
  if (!poseBodies.empty()) {
    poseBodiesTaken.swap(poseBodies);
    std::sort(poseBodiesTaken.begin(), poseBodiesTaken.end(),
              [](const BodyState* x, const BodyState* y) { return x->index < y->index; });
    for (BodyState* b : poseBodiesTaken) b->poseQueued = false;
    for (BodyState* b : poseBodiesTaken)
      if (b->inWorld) SyncBodyPose(*b);
    poseBodiesTaken.clear();
  }
  // Kinematic bodies left alone for a while sleep: Bullet then stops boxing
  // them and working out their motion every step (a long level's still walls).
  std::erase_if(restWatch, [&](BodyState* b) {
    if (!b->inWorld) return b->restWatched = false, true;
    if (b->movedAtSync == syncCount) return false;
    if (++b->stillSyncs < kKinematicRestSyncs) return false;
    b->body->forceActivationState(ISLAND_SLEEPING);
    b->restWatched = false;
    return true;
  });
}

void PhysicsWorldImpl::SyncOwnPose(ColliderState& so) {
  ColliderState* s = &so;
  Transform& t = s->collider->transform();
  int layer = s->collider->gameObject().Layer();
  if (layer != s->layer) {
    MarkDirty(*s);
    return;
  }
  glm::vec3 p = t.position();
  glm::quat r = t.rotation();
  glm::vec3 scale = t.lossyScale();
  if (scale != s->scale) {
    s->scale = scale;
    if (DimsOf(*s->collider, scale) != s->dims) {
      MarkDirty(*s);
      return;
    }
    s->pose = glm::vec3(1e30f);  // same size, but the centre offset scales
  }
  if (p == s->pose && r == s->rot) return;
  s->pose = p;
  s->rot = r;
  s->entry.moved = true;
  s->object->setWorldTransform(ShapePose(*s->collider, p, r, scale));
  if (s->body) return;
  MoveCell(*s);
  if (!s->parked) world.updateSingleAabb(s->object.get());
}

void PhysicsWorldImpl::SyncBodyPose(BodyState& b) {
  // A kinematic body and colliders that nothing moved are never here: they
  // keep the pose Bullet has (the step then sees no motion).
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  Transform& t = rb.transform();
  if (b.stillSyncs >= kKinematicRestSyncs) {
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.activate(true);
  }
  b.stillSyncs = 0;
  b.movedAtSync = syncCount;
  if (rb.isKinematic_ && !b.restWatched) {
    b.restWatched = true;
    restWatch.push_back(&b);
  }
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
    BringInAround(b);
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
    if (b.direct) {  // the shape has no pose of its own against the body: built again
      reshaped = true;
      continue;
    }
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
  if (orderVersion == bodiesVersion && orderHierarchy == Transform::HierarchyEdits()) return;
  orderVersion = bodiesVersion;
  orderHierarchy = Transform::HierarchyEdits();
  writeOrder.clear();
  for (BodyState* bp : PresentInOrder()) {
    BodyState& b = *bp;
    if (b.rb->isKinematic_) continue;
    int depth = 0;
    for (const Transform* t = b.rb->transform().parent(); t; t = t->parent()) ++depth;
    writeOrder.push_back({depth, &b});
  }
  if (writeOrder.size() > 1)
    std::stable_sort(writeOrder.begin(), writeOrder.end(), [](auto& x, auto& y) { return x.first < y.first; });
}

const std::vector<BodyState*>& PhysicsWorldImpl::PresentInOrder() {
  if (presentVersion != bodiesVersion) {
    presentVersion = bodiesVersion;
    presentInOrder = present;
    std::sort(presentInOrder.begin(), presentInOrder.end(),
              [](const BodyState* x, const BodyState* y) { return x->index < y->index; });
  }
  return presentInOrder;
}

void PhysicsWorldImpl::AfterStep() {
  for (BodyState* bp : PresentInOrder())
    if (!bp->rb->isKinematic_ && bp->ccdRadius > 0) SweepContinuous(*bp);
  DynamicBodiesByDepth();
  for (auto& [depth, bp] : writeOrder) {
    BodyState& b = *bp;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // Asleep, Bullet leaves its pose alone (anything that moves or spins it
    // wakes it first): when it was still at its last write and nothing has
    // touched its transform since, the check below would find it so again.
    // Most of a level's props sleep, so this spares a pose worked out of
    // Bullet's matrix per prop and step.
    if (body.getActivationState() == ISLAND_SLEEPING && b.posesKnown && !b.showingBlend && b.prevPos == b.curPos &&
        b.prevRot == b.curRot && rb.transform().ChainStamp() == b.writtenStamp)
      continue;
    const btTransform& wt = body.getWorldTransform();
    glm::quat r = ToGlm(wt.getRotation());
    glm::vec3 p = ToGlm(wt.getOrigin()) - r * b.com;
    Transform& t = rb.transform();
    if (b.posesKnown && !b.showingBlend && p == b.curPos && r == b.curRot && b.prevPos == p && b.prevRot == r &&
        t.ChainStamp() == b.writtenStamp) {
      // Still (asleep, a pile at rest) and its transform untouched since it
      // was last written: writing the same pose again would only tell every
      // reader of the transform that it moved.
      glm::vec3 w = ToGlm(body.getAngularVelocity());
      glm::vec3 clamped = ClampSpin(w, rb.maxAngularVelocity_);
      if (clamped != w) body.setAngularVelocity(ToBt(clamped));
      continue;
    }
    b.prevPos = b.posesKnown ? b.curPos : p;
    b.prevRot = b.posesKnown ? b.curRot : r;
    b.curPos = p;
    b.curRot = r;
    b.posesKnown = true;
    b.showingBlend = false;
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
    b.writtenStamp = t.ChainStamp();
    reboxed.push_back(&b);
    glm::vec3 w = ToGlm(body.getAngularVelocity());
    glm::vec3 clamped = ClampSpin(w, rb.maxAngularVelocity_);
    if (clamped != w) body.setAngularVelocity(ToBt(clamped));
  }
  // Kinematic bodies sent to a target end up there; the others stay where
  // their transforms (and their parents) put them.
  for (BodyState* bp : PresentInOrder()) {
    BodyState& b = *bp;
    if (!b.rb->isKinematic_ || !b.movedToTarget) continue;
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
  blendOrder = writeOrder;
  for (auto& [depth, bp] : blendOrder) {
    BodyState& b = *bp;
    const Transform& t = b.rb->transform();
    // Moved by code since the step: that pose stands (the next sync takes it).
    const bool asSimulated = b.posesKnown && t.position() == b.writtenPos && t.rotation() == b.writtenRot;
    depth = asSimulated && (b.prevPos != b.curPos || b.prevRot != b.curRot) ? depth : -1;
  }
  for (auto& [depth, bp] : blendOrder) {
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

}  // namespace engine
