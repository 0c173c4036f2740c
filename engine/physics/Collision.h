#pragma once
// What a collision callback learns about the other party. Pointers are valid
// during the callback only; keep a Ref if you need one later.
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  glm::vec3 point{0.0f};    // world space, on the other party's surface
  glm::vec3 normal{0.0f};   // from the other party toward the receiver
  float separation = 0;     // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// Collisions are reported once per pair of parties: a rigid body with all its
// colliders, or a static collider. When the other party has been destroyed,
// OnCollisionEnd still comes, with collider, rigidbody and gameObject null.
struct Collision {
  Collider* collider = nullptr;    // the other party's collider that touched first
  Rigidbody* rigidbody = nullptr;  // the other party's body, null for a static collider
  GameObject* gameObject = nullptr;  // the other body's object, else the collider's
  glm::vec3 relativeVelocity{0.0f};  // the other party's velocity minus the receiver's
  std::vector<ContactPoint> contacts;  // empty in OnCollisionEnd
};

}  // namespace engine
