#pragma once
// Position, rotation and scale relative to the parent, and the hierarchy.
// World values are computed from the parent chain when asked (racers sit at
// most three levels deep, so no cache is kept here). Every change of a local
// pose or of the parent takes a fresh stamp from one counter that only grows,
// so ChainStamp() (the newest stamp from here up to the root) stays the same
// exactly while the world pose cannot have changed: the renderer and the
// physics world skip the many pieces of a level that never move. A reader
// that wants to be told which ones changed, rather than ask each piece,
// watches them through a TransformFeed (engine/core/TransformFeed.h).
#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Transform final : public Component {
 public:
  ~Transform() override;
  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    Touch();
  }
  void SetLocalRotation(glm::quat r) {
    localRotation_ = r;
    Touch();
  }
  void SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    Touch();
  }

  // The newest change stamp on the way to the root; a value seen before
  // means the same world pose and scale as then.
  std::uint64_t ChainStamp() const {
    std::uint64_t newest = 0;
    for (const Transform* t = this; t; t = t->parent_) newest = std::max(newest, t->stamp_);
    return newest;
  }

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(glm::vec3 world);
  void SetRotation(glm::quat world);
  void SetPositionAndRotation(glm::vec3 p, glm::quat r) { SetPosition(p); SetRotation(r); }

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 localToWorld() const;
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }
  Transform* Find(std::string_view childName) const;  // direct children, or "a/b" paths
  // Re-parents; with worldPositionStays the world pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& other) const;

  // The physics world marks the objects it mirrors (those with a collider
  // or a body) and their parents; every edit of such a transform is
  // counted, so a scene query can skip re-reading the world's poses when
  // nothing it mirrors has moved since it last did.
  void MarkPhysicsRelevant();
  static std::uint64_t PhysicsEdits() { return physicsEdits_; }
  static void NotePhysicsEdit() { ++physicsEdits_; }
  // Grows whenever any transform changes parents: what is kept by depth
  // in the hierarchy is worked out again.
  static std::uint64_t HierarchyEdits() { return hierarchyEdits_; }

 private:
  bool physicsRelevant_ = false;
  static inline std::uint64_t physicsEdits_ = 0;
  static inline std::uint64_t hierarchyEdits_ = 0;
  // Feeds (one bit each) that watch this transform; that watch it or
  // something under it (may say more than is true after an unwatch or a
  // re-parent); whose change list holds it with everything it carries.
  std::uint32_t feedWatch_ = 0, feedBelow_ = 0, feedQueued_ = 0;
  friend class TransformFeed;
  friend class Engine;
  friend class ObjectPools;
  friend class GameObject;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t stamp_ = NextStamp();
  // World pose as last worked out, and the chain's stamp it was worked out at.
  mutable glm::vec3 worldPosition_{0.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable std::uint64_t positionStamp_ = 0, rotationStamp_ = 0;

  void Touch() {
    stamp_ = NextStamp();
    if (physicsRelevant_) ++physicsEdits_;
    if (feedBelow_ & ~feedQueued_) QueueForFeeds();
  }
  void QueueForFeeds();
  static std::uint64_t NextStamp() {
    static std::uint64_t counter = 0;
    return ++counter;
  }
};

// Euler angles in degrees (x, then y, then z as applied by the editor).
glm::quat EulerDegrees(glm::vec3 degrees);
glm::vec3 ToEulerDegrees(glm::quat q);

}  // namespace engine

#define RACER_TRANSFORM_DEFINED
#if defined(RACER_GAMEOBJECT_DEFINED)
#include "engine/core/GameObjectInl.h"
#endif
