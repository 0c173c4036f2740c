#pragma once
// A rigid body simulated by the physics world. The colliders that are on its
// object or on child objects (down to the next Rigidbody) make up its shape.
//
// Units: metres, kilograms, seconds; angular values in radians per second.
// Velocities are in world axes. Bodies never fall asleep, so a velocity set
// by a driver always takes effect at the next physics step.
#include <glm/glm.hpp>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class PhysicsWorld;
struct BodyState;

enum class ForceMode {
  Force,           // newtons, applied over the next step
  Impulse,         // newton-seconds, changes velocity at once by impulse / mass
  Acceleration,    // metres per second squared over the next step, mass ignored
  VelocityChange,  // metres per second at once, mass ignored
};

// Freeze flags in world axes: a frozen position axis keeps its coordinate, a
// frozen rotation axis does not spin.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag) && static_cast<int>(flag) != 0;
}

template <>
struct EnumNames<RigidbodyConstraints> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, RigidbodyConstraints> values[] = {
      {"None", RigidbodyConstraints::None},
      {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
      {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
      {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
      {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
      {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
      {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
      {"FreezePosition", RigidbodyConstraints::FreezePosition},
      {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
      {"FreezeAll", RigidbodyConstraints::FreezeAll},
  };
};

// Discrete is enough for racers; fast small bodies (projectiles) need
// Continuous or they can step through thin walls.
enum class CollisionDetectionMode { Discrete, Continuous };

template <>
struct EnumNames<CollisionDetectionMode> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, CollisionDetectionMode> values[] = {
      {"Discrete", CollisionDetectionMode::Discrete},
      {"Continuous", CollisionDetectionMode::Continuous},
  };
};

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // ---- motion -------------------------------------------------------------
  glm::vec3 velocity() const;
  // Frozen position axes are zeroed.
  void SetVelocity(glm::vec3 velocity);
  glm::vec3 angularVelocity() const;
  // Frozen rotation axes are zeroed; the spin is clamped to maxAngularVelocity.
  void SetAngularVelocity(glm::vec3 angularVelocity);
  // Ignored by kinematic bodies.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
  // Velocity of a world point moving with the body.
  glm::vec3 GetPointVelocity(glm::vec3 worldPoint) const;

  // World pose of the body's object (what the transform shows after a step).
  glm::vec3 position() const;
  glm::quat rotation() const;
  // Kinematic bodies travel to the target during the next step and push
  // dynamic bodies on the way; dynamic bodies are placed there at once.
  void MovePosition(glm::vec3 position);
  void MoveRotation(glm::quat rotation);

  // ---- settings -----------------------------------------------------------
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  float mass() const { return mass_; }  // kilograms, > 0
  void SetMass(float mass);
  // In the body's local axes, in world units (the object's scale does not
  // apply). Until set: the volume-weighted centre of its colliders.
  glm::vec3 centerOfMass() const;
  void SetCenterOfMass(glm::vec3 localCenter);
  void ResetCenterOfMass();
  glm::vec3 worldCenterOfMass() const;
  // Kinematic bodies are moved by code, not by forces; switchable at any time.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Largest spin, radians per second (default 7).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);
  // Velocity damping per second: v *= 1 / (1 + drag * dt) at every step.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  CollisionDetectionMode collisionDetection() const { return collisionDetection_; }
  void SetCollisionDetection(CollisionDetectionMode mode);
  // Loose props (wall bricks, crates) may rest: a dynamic body that has come
  // to rest stops costing simulation until something touches or moves it.
  // Off by default: a driven body must never sleep, or it ignores the
  // velocity it is given.
  bool sleepWhenResting() const { return sleepWhenResting_; }
  void SetSleepWhenResting(bool sleep);
  bool IsSleeping() const;

  static void Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("constraints", &Rigidbody::constraints_)
        .Field("collisionDetection", &Rigidbody::collisionDetection_)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_)
        .Field("sleepWhenResting", &Rigidbody::sleepWhenResting_);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
  bool sleepWhenResting_ = false;
  void Wake();
  float maxAngularVelocity_ = 7;
  bool customCenterOfMass_ = false;
  glm::vec3 centerOfMass_{0.0f};

  // Motion kept while the body is outside the world (before its first step,
  // while disabled) and handed to the simulation when it joins.
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};

  PhysicsWorld* world_ = nullptr;
  BodyState* state_ = nullptr;  // owned by the world while the body is in it

  // Non-finite values refused: the first is said at once, the rest are
  // counted and said as one line when the body leaves the world (a bad
  // setting repeats every step, thousands of identical lines).
  bool Finite(glm::vec3 v, const char* what);
  void ReportRefused();
  std::uint64_t refusedNonFinite_ = 0;
};

}  // namespace engine
