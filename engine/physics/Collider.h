#pragma once
// Collision shapes. A collider belongs to the nearest enabled Rigidbody on
// its object or its parents; several colliders (on the body's object or on
// child objects) make one compound body. A collider without a body is
// static: it follows its object's transform when code moves or scales it,
// checked before every physics step and every query.
//
// Contacts are reported after each physics step to the enabled components
// of the objects involved:
//   - triggers (OnTriggerBegin/Stay/End), once per pair of colliders: each
//     side's collider object, and its body's object when that is another
//     one, hears of the other side's collider. A trigger takes part in no
//     collision response. At least one side needs a body (kinematic will do).
//   - collisions (OnCollisionBegin/Stay/End), once per pair of parties (a
//     body with all its colliders, or a static collider): the object of each
//     side's body, or the collider's object when it has none. At least one
//     side must be a simulated (non-kinematic) body.
// A pair that ends because one side was disabled or deactivated ends for
// the other side at the next step; a destroyed side ends silently.
// Shapes are scaled by the object's world scale.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/physics/Bounds.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // The nearest enabled Rigidbody on this object or its parents, or null.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape.
  Bounds bounds() const;
  // The point of the shape nearest to `point` (the point itself when inside).
  glm::vec3 ClosestPoint(glm::vec3 point) const;

  // Surface: friction from 0 (ice) up, bounciness from 0 (no bounce) to 1
  // (keeps its speed). Two surfaces in contact use the average of each. A
  // body's colliders share their average.
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  virtual ColliderShape shape() const = 0;

  static void Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_).Field("friction", &Collider::friction_).Field("bounciness", &Collider::bounciness_);
  }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Size or placement of the shape changed: the world rebuilds it.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0;
  PhysicsWorld* world_ = nullptr;
  ColliderState* state_ = nullptr;  // owned by the world while registered
};

class BoxCollider final : public Collider {
 public:
  glm::vec3 center() const { return center_; }  // local to the object
  void SetCenter(glm::vec3 c) { center_ = c; ShapeChanged(); }
  glm::vec3 size() const { return size_; }      // local, full edge lengths
  void SetSize(glm::vec3 s) { size_ = s; ShapeChanged(); }
  ColliderShape shape() const override { return ColliderShape::Box; }

  static void Describe(TypeBuilder<BoxCollider>& t) {
    t.Base("Collider").Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
  }

 private:
  glm::vec3 center_{0.0f};
  glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
 public:
  glm::vec3 center() const { return center_; }
  void SetCenter(glm::vec3 c) { center_ = c; ShapeChanged(); }
  float radius() const { return radius_; }  // scaled by the largest axis of the world scale
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }
  ColliderShape shape() const override { return ColliderShape::Sphere; }

  static void Describe(TypeBuilder<SphereCollider>& t) {
    t.Base("Collider").Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
  }

 private:
  glm::vec3 center_{0.0f};
  float radius_ = 0.5f;
};

// A cylinder with half-spheres at both ends; `height` is the full length,
// end caps included, along the local axis `direction` (0 = x, 1 = y, 2 = z).
class CapsuleCollider final : public Collider {
 public:
  glm::vec3 center() const { return center_; }
  void SetCenter(glm::vec3 c) { center_ = c; ShapeChanged(); }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; ShapeChanged(); }
  int direction() const { return direction_; }
  void SetDirection(int axis) { direction_ = axis; ShapeChanged(); }
  ColliderShape shape() const override { return ColliderShape::Capsule; }

  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base("Collider")
        .Field("center", &CapsuleCollider::center_)
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
  }

 private:
  glm::vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
