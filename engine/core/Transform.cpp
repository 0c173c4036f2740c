#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TransformFeed.h"

namespace engine {

// A racer's parts ask for their world pose many times a step (wheels,
// lean, probes) while most chains above them have not changed: what was
// worked out is kept until a stamp on the chain moves. Worked out the same
// way either time, so the numbers are the same to the bit.
glm::vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  const std::uint64_t chain = ChainStamp();
  if (positionStamp_ != chain) {
    worldPosition_ = parent_->TransformPoint(localPosition_);
    positionStamp_ = chain;
  }
  return worldPosition_;
}

glm::quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  const std::uint64_t chain = ChainStamp();
  if (rotationStamp_ != chain) {
    worldRotation_ = parent_->rotation() * localRotation_;
    rotationStamp_ = chain;
  }
  return worldRotation_;
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(glm::vec3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Touch();
}

void Transform::SetRotation(glm::quat world) {
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
  Touch();
}

Transform::~Transform() {
  if (feedWatch_) TransformFeed::Forget(*this);
}

void Transform::QueueForFeeds() { TransformFeed::QueueSubtree(*this, feedBelow_); }

void Transform::MarkPhysicsRelevant() {
  // The walk ends at the first marked transform, which relies on everything above a marked one
  // being marked already.
  for (Transform* t = this; t && !t->physicsRelevant_; t = t->parent_) t->physicsRelevant_ = true;
}

glm::mat4 Transform::localToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::toMat4(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  glm::vec3 p = localRotation_ * (localScale_ * local) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  glm::vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  glm::vec3 s = localScale_;
  glm::vec3 inv = glm::inverse(localRotation_) * (p - localPosition_);
  // An axis scaled to zero cannot be undone, so it gives 0 instead of a division by zero.
  return {s.x != 0 ? inv.x / s.x : 0.0f, s.y != 0 ? inv.y / s.y : 0.0f, s.z != 0 ? inv.z / s.z : 0.0f};
}

Transform* Transform::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject().Name() != head) continue;
    if (slash == std::string_view::npos) return c;
    // When the rest of the path is not found under this child, the loop goes on to later siblings
    // with the same name.
    if (Transform* t = c->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  const bool wasActive = gameObject().ActiveInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  ++hierarchyEdits_;
  // The new parents carry what the feeds watch here.
  for (Transform* t = parent_; t && (feedBelow_ & ~t->feedBelow_); t = t->parent_) t->feedBelow_ |= feedBelow_;
  Touch();
  if (parent_) parent_->children_.push_back(this);
  if (physicsRelevant_) {
    physicsRelevant_ = false;  // so the new parents are marked too
    MarkPhysicsRelevant();
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
  }
  gameObject().RefreshActiveInHierarchy();
  // Moving out from under an inactive parent (or under one) switches the
  // subtree on or off as SetActive would: its components hear the same
  // create, enable, start or disable, once, in the same order.
  if (wasActive != gameObject().ActiveInHierarchy())
    if (auto* e = Engine::CurrentOrNull()) e->ActiveChanged(gameObject(), wasActive);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

glm::quat EulerDegrees(glm::vec3 d) {
  // Applied z, then x, then y (roll, pitch, yaw), the usual editor order.
  glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 ToEulerDegrees(glm::quat q) {
  glm::mat3 m = glm::toMat3(q);
  // Inverse of Ry * Rx * Rz.
  float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
  float y, z;
  // Past about 89.2 degrees of pitch, y and z turn about nearly the same axis and cannot be told
  // apart. The other branch then gives the whole turn to y: (90, 30, 10) comes back as (90, 20,
  // 0), the same rotation.
  if (std::abs(m[2][1]) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return glm::degrees(glm::vec3(x, y, z));
}

}  // namespace engine
