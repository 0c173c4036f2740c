#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

RACER_REGISTER_COMPONENT(Rigidbody);

namespace {
// Mass is a divisor in AddForce, and Bullet treats a body of zero mass as immovable, so mass_ must
// stay above zero.
constexpr float kMinMass = 1e-6f;

// x is the X flag of a group; Y and Z must be the next two bits. With FreezePositionX = 2 the loop
// tests 2, 4 and 8, with FreezeRotationX = 16 it tests 16, 32 and 64.
glm::vec3 ZeroAxes(glm::vec3 v, RigidbodyConstraints c, RigidbodyConstraints x) {
  int base = static_cast<int>(x);
  for (int i = 0; i < 3; ++i)
    if (static_cast<int>(c) & (base << i)) v[i] = 0;
  return v;
}
glm::vec3 LinearFree(RigidbodyConstraints c) { return ZeroAxes(glm::vec3(1.0f), c, RigidbodyConstraints::FreezePositionX); }
glm::vec3 AngularFree(RigidbodyConstraints c) { return ZeroAxes(glm::vec3(1.0f), c, RigidbodyConstraints::FreezeRotationX); }

// Shortens the vector but keeps its direction: (0, 14, 0) with max 7 is scaled by 0.5 to (0, 7,
// 0). A max of 0 stops the spin.
glm::vec3 Clamp(glm::vec3 w, float max) {
  float len = glm::length(w);
  return len > max && len > 0 ? w * (max / len) : w;
}

// Sets both flags: the one on the body says what to rebuild, the one on the world that there is
// something to look for. Without a state nothing is marked, and the fields are read when the body
// joins.
void MarkRebuild(PhysicsWorld* world, BodyState* s) {
  if (!s || !world) return;
  s->rebuild = true;
  world->impl().bodiesDirty = true;
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (state_ && world_) world_->impl().RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  // Content sets the fields directly; keep them in the ranges the setters keep.
  if (!(mass_ >= kMinMass) || !std::isfinite(mass_)) {
    Log::Warningf("Rigidbody on '{}' has mass {}; a body needs a positive mass, {} kg is used", gameObject().Name(),
                  mass_, kMinMass);
    mass_ = kMinMass;
  }
  drag_ = std::max(drag_, 0.0f);
  angularDrag_ = std::max(angularDrag_, 0.0f);
  maxAngularVelocity_ = std::max(maxAngularVelocity_, 0.0f);
  // Drops bits that belong to no axis, such as bit 0.
  constraints_ = constraints_ & RigidbodyConstraints::FreezeAll;
  world_ = &PhysicsWorld::Current();
  world_->impl().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (state_ && world_) world_->impl().RemoveBody(*this);
  ReportRefused();
}

// A NaN or infinity handed to Bullet spreads through the broadphase and
// ruins the whole world; such a call is refused with an error line.
bool Rigidbody::Finite(glm::vec3 v, const char* what) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
  if (refusedNonFinite_++ == 0)
    Log::Errorf("Rigidbody on '{}' ignored a non-finite {} ({}, {}, {}); more on this body are counted",
                gameObject().Name(), what, v.x, v.y, v.z);
  return false;
}

void Rigidbody::ReportRefused() {
  if (refusedNonFinite_ > 1)
    Log::Errorf("Rigidbody on '{}' ignored {} non-finite values in all", gameObject().Name(), refusedNonFinite_);
  refusedNonFinite_ = 0;
}

glm::vec3 Rigidbody::velocity() const { return state_ ? ToGlm(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(glm::vec3 v) {
  Wake();
  if (!Finite(v, "velocity")) return;
  // Bullet applies the freeze flags to forces only, not to a velocity set.
  v = v * LinearFree(constraints_);
  if (state_) state_->body->setLinearVelocity(ToBt(v));
  else velocity_ = v;
}

glm::vec3 Rigidbody::angularVelocity() const {
  return state_ ? ToGlm(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
  Wake();
  if (!Finite(w, "angular velocity")) return;
  w = Clamp(w * AngularFree(constraints_), maxAngularVelocity_);
  if (state_) state_->body->setAngularVelocity(ToBt(w));
  else angularVelocity_ = w;
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
  Wake();
  if (isKinematic_ || !Finite(force, "force")) return;
  if (!state_) {
    // Out of the world only the instant changes can be kept.
    if (mode == ForceMode::Impulse) SetVelocity(velocity_ + force / mass_);
    if (mode == ForceMode::VelocityChange) SetVelocity(velocity_ + force);
    return;
  }
  btRigidBody& b = *state_->body;
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(ToBt(force * mass_)); break;
  }
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
  Wake();
  if (isKinematic_ || !Finite(force, "force") || !Finite(worldPoint, "force position")) return;
  if (!state_) return AddForce(force, mode);
  btRigidBody& b = *state_->body;
  btVector3 rel = ToBt(worldPoint) - b.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b.applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b.applyForce(ToBt(force * mass_), rel); break;
    case ForceMode::Impulse: b.applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(ToBt(force * mass_), rel); break;
  }
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
  Wake();
  if (isKinematic_ || !Finite(torque, "torque")) return;
  if (!state_) {
    if (mode == ForceMode::VelocityChange) SetAngularVelocity(angularVelocity_ + torque);
    return;
  }
  btRigidBody& b = *state_->body;
  switch (mode) {
    case ForceMode::Force: b.applyTorque(ToBt(torque)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Mass-independent modes: an angular acceleration or change of spin.
      glm::vec3 dw = torque * AngularFree(constraints_);
      if (mode == ForceMode::VelocityChange) {
        b.setAngularVelocity(b.getAngularVelocity() + ToBt(dw));
      } else {
        btMatrix3x3 invI = b.getInvInertiaTensorWorld();
        if (std::abs(invI.determinant()) > 1e-12f) b.applyTorque(invI.inverse() * ToBt(dw));
      }
      break;
    }
  }
}

// Linear velocity plus spin cross offset: spin (0, 2, 0) at offset (3, 0, 0) adds (0, 0, -6). The
// offset is taken from the object's position outside the world, from the centre of mass inside it.
glm::vec3 Rigidbody::GetPointVelocity(glm::vec3 worldPoint) const {
  if (!state_) return velocity_ + glm::cross(angularVelocity_, worldPoint - position());
  const btRigidBody& b = *state_->body;
  return ToGlm(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

glm::vec3 Rigidbody::position() const { return transform().position(); }
glm::quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::MovePosition(glm::vec3 p) {
  Wake();
  if (!Finite(p, "position")) return;
  if (state_ && isKinematic_) {
    state_->hasMovePos = true;
    state_->movePos = p;
    if (world_) world_->impl().NotePose(*state_);
    return;
  }
  transform().SetPosition(p);
}

void Rigidbody::MoveRotation(glm::quat r) {
  Wake();
  if (state_ && isKinematic_) {
    state_->hasMoveRot = true;
    state_->moveRot = r;
    if (world_) world_->impl().NotePose(*state_);
    return;
  }
  transform().SetRotation(r);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c & RigidbodyConstraints::FreezeAll;
  // The stored velocities are cleared as well as Bullet's, so neither copy keeps motion along a
  // frozen axis. Unfreezing does not bring the lost motion back.
  velocity_ *= LinearFree(constraints_);
  angularVelocity_ *= AngularFree(constraints_);
  if (!state_) return;
  btRigidBody& b = *state_->body;
  b.setLinearFactor(ToBt(LinearFree(constraints_)));
  b.setAngularFactor(ToBt(AngularFree(constraints_)));
  b.setLinearVelocity(ToBt(ToGlm(b.getLinearVelocity()) * LinearFree(constraints_)));
  b.setAngularVelocity(ToBt(ToGlm(b.getAngularVelocity()) * AngularFree(constraints_)));
}

void Rigidbody::SetMass(float mass) {
  mass_ = std::isfinite(mass) ? std::max(mass, kMinMass) : kMinMass;
  MarkRebuild(world_, state_);
}

// The automatic centre is known only once the world has worked it out; outside the world this
// gives zero unless a centre was set.
glm::vec3 Rigidbody::centerOfMass() const {
  if (customCenterOfMass_ || !state_) return centerOfMass_;
  return state_->com;
}

void Rigidbody::SetCenterOfMass(glm::vec3 c) {
  customCenterOfMass_ = true;
  centerOfMass_ = c;
  MarkRebuild(world_, state_);
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  centerOfMass_ = glm::vec3(0.0f);
  MarkRebuild(world_, state_);
}

// Scale is left out on purpose of the units: the centre is already in world units.
glm::vec3 Rigidbody::worldCenterOfMass() const { return position() + rotation() * centerOfMass(); }

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  // Bullet takes the switch only by removing and re-adding the body, which
  // the world does before the next step.
  MarkRebuild(world_, state_);
}

void Rigidbody::SetUseGravity(bool use) {
  Wake();
  useGravity_ = use;
  MarkRebuild(world_, state_);
}

void Rigidbody::SetMaxAngularVelocity(float max) {
  maxAngularVelocity_ = std::max(max, 0.0f);
  // Setting the current spin again applies the new limit at once: a spin of 7 under a limit of 3
  // becomes 3.
  SetAngularVelocity(angularVelocity());
}

void Rigidbody::SetDrag(float drag) { drag_ = std::max(drag, 0.0f); }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::max(drag, 0.0f); }

void Rigidbody::SetCollisionDetection(CollisionDetectionMode mode) {
  collisionDetection_ = mode;
  MarkRebuild(world_, state_);
}

void Rigidbody::Wake() {
  // Bodies that may not rest never sleep, so they need no waking. The true argument forces
  // activation even where Bullet would otherwise leave the state alone.
  if (state_ && sleepWhenResting_) state_->body->activate(true);
}

void Rigidbody::SetSleepWhenResting(bool sleep) {
  sleepWhenResting_ = sleep;
  if (state_ && world_) world_->impl().ApplySleepPolicy(*state_);
}

bool Rigidbody::IsSleeping() const {
  return state_ && state_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
