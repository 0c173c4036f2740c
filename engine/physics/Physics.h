#pragma once
// Scene queries and the physics settings of the game. Queries see the world
// of the current engine as it stands after the last physics step, with
// static colliders moved by code since then already in place.
#include <glm/glm.hpp>
#include <limits>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;  // the collider's attached body, or null
  Transform* transform() const;  // the collider's transform
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Nearest collider on a layer of `layerMask` hit by the ray within
  // `maxDistance`. `direction` need not be unit length; a zero direction hits
  // nothing.
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      unsigned layerMask = ~0u);
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = kInfinity, unsigned layerMask = ~0u);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance = kInfinity,
                                            unsigned layerMask = ~0u);
  // Every collider on a layer of `layerMask` touching the sphere, once each.
  static std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, unsigned layerMask = ~0u);

  // Whether colliders on layers a and b touch (collide, trigger). All pairs do
  // by default. Ray casts and overlaps filter by their mask instead.
  static void SetLayerCollision(int a, int b, bool collide);
  static bool GetLayerCollision(int a, int b);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true) { SetLayerCollision(a, b, !ignore); }

  static glm::vec3 gravity();  // (0, -9.81, 0) by default
  static void SetGravity(glm::vec3 gravity);

  // Whether ray casts and overlaps report triggers (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // Back to the defaults above (tests).
  static void ResetSettings();
};

}  // namespace engine
