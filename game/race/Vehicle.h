#pragma once
// One drivable body kind (car, flyer, ...) in use by a racer. It lives on a
// vehicle object under the racer; the racer owns the rigid body and the
// vehicle only writes that body's velocity, once per physics step, when the
// racer's driver calls Drive.
//
// The motion is in world axes: the track runs along +z, steering turns the
// velocity toward x, and the vertical velocity is left to physics and to the
// motion behaviours. Per step (h = physics step length):
//   SteeringAngle = Lerp(SteeringAngle, maxSteeringAngle * steering, steeringLerpSpeed * h)
//   Speed         = Lerp(Speed, speed * boostFactor^NumBoosts, speedLerpSpeed * h) * Handicap
//   v             = Clamp(Speed * boostFactor^NumBoosts, Speed, 2.5 * Speed)
//   velocity      = (v sin a, vy, constSpeed ? v cos a : v)
// The boost applies twice, the second time capped at 2.5 x Speed: one boost
// at the defaults settles at 1.5 and moves the body at 2.25 units/s, two at
// 5.0625, three at 8.4375. The handicap multiplies the eased speed itself, so
// below 1 it compounds and the speed settles under speed * Handicap.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/foundations/tasks/Task.h"

struct ColorScheme;

// What a racer switches to: a vehicle object template (content names it by
// path, "templates/Flyer.json").
using VehicleTemplate = std::shared_ptr<const engine::ObjectTemplate>;

class Vehicle : public engine::Component {
 public:
  // ---- tuned live by the tuning panel; read at every physics step ------------
  std::shared_ptr<const engine::Material> iconMaterial;  // shown on the gates that offer this kind
  float maxSteeringAngle = 45;    // degrees at full input
  float steeringLerpSpeed = 0.2f; // per second: share of the gap to the input closed per second
  bool constSpeed = true;         // true: steering turns the velocity; false: it adds sideways speed
  float speed = 1;                // target speed without boosts, units per second
  float speedLerpSpeed = 1;       // per second
  // Invoked whenever NumBoosts is set, with true while a boost is in effect;
  // listeners come from content and from code (camera, speed lines).
  engine::BoundEvent<bool> onBoostChanged;

  // One physics step of driving; steering is nominally -1 (toward -x) .. 1 (+x).
  // While braked nothing changes, not even the body's velocity.
  void Drive(float steering);
  // No driving for brakeDuration seconds of scaled time; a brake during a
  // brake starts the full duration again from now.
  void Brake();
  // Paints "_Color1" then "_Color2" on each renderer's own instance of the
  // material at matIndex, so vehicles sharing a material keep theirs.
  void SetColorScheme(const ColorScheme& colorScheme);
  void SetBody(engine::Rigidbody* body) { this->body = body; }

  // World position of the gate that switched this vehicle in; zero for the
  // vehicle a racer starts with.
  glm::vec3 SwitchOrigin() const { return switchOrigin; }
  void SetSwitchOrigin(glm::vec3 origin) { switchOrigin = origin; }
  float Speed() const { return currentSpeed; }  // units per second along the velocity direction
  void SetSpeed(float value) { currentSpeed = value; }
  float SteeringAngle() const { return steeringAngle; }  // degrees, positive toward +x
  bool IsBraked() const { return isBraked; }
  engine::Rigidbody* Body() const { return body.Get(); }
  float Handicap() const { return handicap; }  // set by the ranking for AI racers
  void SetHandicap(float value) { handicap = value; }
  int NumBoosts() const { return numBoosts; }
  // Notifies onBoostChanged every time, also with an unchanged count.
  void SetNumBoosts(int count);
  const std::shared_ptr<const engine::Material>& IconMaterial() const { return iconMaterial; }

  float BrakeDuration() const { return brakeDuration; }
  float BoostFactor() const { return boostFactor; }

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<Vehicle>& t);
  // Content rule: matIndex names a material slot of every renderer.
  void CheckMaterialSlot(const engine::ReportSetting& report) const;

 private:
  engine::Sequence BrakeSequence();

  // ---- editor settings -------------------------------------------------------
  std::vector<engine::Ref<engine::Renderer>> renderers;  // take the colour scheme
  int matIndex = 0;            // material slot, in each of those renderers, that takes the colours
  float boostFactor = 1.5f;    // speed multiplier per boost in effect
  float brakeDuration = 2;     // seconds of scaled game time
  float brakeFactor = 0.5f;    // kept for content; a brake stops driving instead of scaling it

  // ---- runtime state ---------------------------------------------------------
  glm::vec3 switchOrigin{0.0f};
  float currentSpeed = 0;
  float steeringAngle = 0;
  bool isBraked = false;
  engine::Ref<engine::Rigidbody> body;
  float handicap = 1;
  int numBoosts = 0;
  std::optional<Orbek::Tasks::Task<>> brakeTask;
};
