// Activation along the track: bodies out of every anchor's reach leave the
// simulation until one comes near (PhysicsWorld::SetActivationReach).
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {
namespace {

// Each body is looked at every this many steps, a share of them per step.
constexpr std::uint64_t kReachRounds = 8;

float DistanceSquared(glm::vec3 p, const btVector3& lo, const btVector3& hi) {
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    const float below = lo[i] - p[i], above = p[i] - hi[i];
    const float out = std::max({below, above, 0.0f});
    d2 += out * out;
  }
  return d2;
}

}  // namespace

void PhysicsWorldImpl::Hold(BodyState& b) {
  b.body->getAabb(b.heldMin, b.heldMax);
  b.heldAsleep = b.body->getActivationState() == ISLAND_SLEEPING;
  b.heldStill = b.body->getDeactivationTime();
  b.heldAtStep = steps;
  RemoveFromWorld(b);
  SetRidersParked(b, true);
  b.held = true;
  JoinCell(b);
  holding = true;
}

void PhysicsWorldImpl::Release(BodyState& b) {
  b.held = false;
  LeaveCell(b);
  SetRidersParked(b, false);
  if (b.rebuild) return;  // rebuilt, and so brought back, at this sync
  // Code may have moved it while it was out: it returns where its transform
  // says, with no speed made up from the jump.
  const Transform& t = b.rb->transform();
  const glm::vec3 p = t.position();
  const glm::quat r = t.rotation();
  if (p != b.writtenPos || r != b.writtenRot) {
    btTransform pose = BodyPose(p, r, b.com);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.writtenPos = p;
    b.writtenRot = r;
    b.prevPos = b.curPos = p;
    b.prevRot = b.curRot = r;
  }
  AddToWorld(b);
  if (b.heldAsleep) {
    b.body->forceActivationState(ISLAND_SLEEPING);
    // A kinematic body put to sleep for standing still wakes on its next move.
    if (b.rb->isKinematic_) b.stillSyncs = kKinematicRestSyncs;
  } else if (b.heldStill > 0 && !b.rb->isKinematic_) {
    // It was still when it left, and it stood still while away: the time
    // away counts towards its sleep. A level's piles, held before they
    // could settle into sleep, would otherwise be simulated at rest for
    // two seconds each time a racer comes within reach.
    const float still = b.heldStill + static_cast<float>(steps - b.heldAtStep) * lastDt;
    b.body->setDeactivationTime(still);
    if (still > kStillBeforeSleep - kFreshStillBeforeSleep) b.quickRest = false;  // past where a fresh prop's count starts
  }
  NotePose(b);
}

void PhysicsWorldImpl::ApplyReach() {
  if (reach <= 0 && !holding) return;
  holding = reach > 0;
  anchorPoints.clear();
  if (reach > 0)
    for (ObjectId id : anchors)
      if (auto* t = static_cast<Transform*>(Object::Lookup(id)); t && t->gameObject().ActiveInHierarchy())
        anchorPoints.push_back(t->position());
  // The ground first: a body let back in must find what it stood on.
  ParkFarCells();
  const std::uint64_t round = reachRound++ % kReachRounds;
  if (anchorPoints.empty()) {
    for (std::size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i]->held) Release(*bodies[i]);
    return;
  }
  // This round's share of the bodies that may change sides: those in the
  // simulation, and those held where an anchor may be near (a parked cell
  // lies beyond every anchor's reach), in the order of the world's list.
  reachLooks.clear();
  auto look = [&](BodyState* b) {
    if (b->index % kReachRounds == round) reachLooks.push_back(b);
  };
  for (BodyState* b : present) look(b);
  for (StillCell* c : cellsIn)
    for (BodyState* b : c->held) look(b);
  for (BodyState* b : wideHeld) look(b);
  std::sort(reachLooks.begin(), reachLooks.end(), [](const BodyState* x, const BodyState* y) { return x->index < y->index; });
  const float reach2 = reach * reach;
  for (BodyState* bp : reachLooks) {
    BodyState& b = *bp;
    if (!b.held && !b.inWorld) continue;  // out for its own reasons
    btVector3 lo, hi;
    if (b.held) {
      lo = b.heldMin;
      hi = b.heldMax;
    } else {
      b.body->getAabb(lo, hi);
    }
    bool near = false;
    for (glm::vec3 a : anchorPoints) near = near || DistanceSquared(a, lo, hi) <= reach2;
    if (b.held && near) Release(b);
    else if (!b.held && !near) Hold(b);
  }
}

void PhysicsWorld::SetActivationReach(float metres) { impl_->reach = std::max(0.0f, metres); }
float PhysicsWorld::ActivationReach() const { return impl_->reach; }

void PhysicsWorld::AddActivationAnchor(Transform& anchor) {
  // The first anchor of a level starts the rounds of checks from the top, as
  // in a fresh game: which bodies are looked at in which step must not
  // depend on the levels played before.
  if (impl_->anchors.empty()) impl_->reachRound = 0;
  if (std::find(impl_->anchors.begin(), impl_->anchors.end(), anchor.Id()) == impl_->anchors.end())
    impl_->anchors.push_back(anchor.Id());
}

void PhysicsWorld::RemoveActivationAnchor(Transform& anchor) { std::erase(impl_->anchors, anchor.Id()); }

bool PhysicsWorld::IsHeldOutOfReach(const Rigidbody& body) const { return body.state_ && body.state_->held; }

}  // namespace engine
