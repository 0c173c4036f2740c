#pragma once
// A racer, human or AI: the object with the rigid body, this component and,
// under vehicleParent, exactly one current Vehicle. It keeps the racer's
// identity across vehicle switches, runs its timed boosts, lets the vehicle
// drive once the race has started and reports collisions with other racers.
//
// Nothing drives before the first PlayerStartedPlaying; from then on the
// racer's controller calls Drive every physics step.
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "game/foundations/tasks/Task.h"
#include "game/race/Vehicle.h"

struct ColorScheme;
namespace engine {
class Rigidbody;
}

class Player : public engine::Component {
 public:
  using SwitchDelegate = engine::Event<Vehicle* /*vehicle*/>;
  using PlayerCollisionDelegate = engine::Event<Player* /*otherPlayer*/>;

  // After a new vehicle has been taken into use.
  SwitchDelegate OnSwitched;
  // This racer's body collided with another racer's body.
  PlayerCollisionDelegate OnCollidedWithPlayer;
  // When a switch begins, before the delay (content listeners).
  engine::BoundEvent<> onSwitched;

  // Forwards to the current vehicle once the race has started.
  void Drive(float steering);
  // One more boost on the current vehicle for boostDuration; boosts overlap.
  void Boost();
  // After switchDelay, replaces the current vehicle with a copy of `vehicle`
  // under vehicleParent, keeping Speed and NumBoosts and storing
  // `switchOrigin`. Ignored while a switch is pending; a null template keeps
  // the old vehicle.
  void Switch(VehicleTemplate vehicle, glm::vec3 switchOrigin);

  Vehicle* CurrentVehicle() const { return currentVehicle.Get(); }
  // The current vehicle's handicap (1 without a vehicle); a switched-in
  // vehicle starts at 1 again.
  float Handicap() const;
  void SetHandicap(float handicap);
  // True once PlayerStartedPlaying has arrived; never cleared.
  bool IsPlaying() const { return isPlaying; }

  // The racer's two colours: every vehicle it takes into use wears them, the
  // one in use at once.
  const std::shared_ptr<const ColorScheme>& Colors() const { return colorScheme; }
  void SetColors(std::shared_ptr<const ColorScheme> colors);

  float SwitchDelay() const { return switchDelay; }
  float BoostDuration() const { return boostDuration; }

  void OnCreate() override;
  // Racers are what the physics world follows: bodies out of every racer's
  // reach wait out of the simulation (kActivationReach).
  void OnEnable() override;
  void OnDisable() override;
  static constexpr float kActivationReach = 60.0f;
  void OnCollisionBegin(const engine::Collision& collision) override;

  static void Describe(engine::TypeBuilder<Player>& t);

 private:
  engine::Sequence BoostSequence();
  engine::Sequence SwitchSequence(VehicleTemplate vehicle, glm::vec3 switchOrigin);
  void SpawnVehicle(const VehicleTemplate& vehicle, glm::vec3 switchOrigin);
  void TakeIntoUse(Vehicle& vehicle);
  engine::Transform& VehicleParent() const;

  // ---- editor settings -------------------------------------------------------
  engine::Ref<engine::Transform> vehicleParent;  // unset: the racer's own object
  std::shared_ptr<const ColorScheme> colorScheme;
  float switchDelay = 0.25f;   // seconds of scaled game time between a gate and the new vehicle
  float boostDuration = 2;     // seconds of scaled game time per boost

  // ---- runtime state ---------------------------------------------------------
  engine::Ref<Vehicle> currentVehicle;
  std::optional<Orbek::Tasks::Task<VehicleTemplate, glm::vec3>> switchTask;
  std::optional<Orbek::Tasks::Task<>> boostTask;
  bool isPlaying = false;
};
