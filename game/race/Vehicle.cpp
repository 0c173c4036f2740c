/*
 * Turns steering input into a rigid body velocity, one Drive call per physics step. The steering
 * angle and current speed persist between calls and ease toward their targets, so the result
 * depends on earlier steps as well as on the input. Boost count and handicap shape the speed,
 * while a running brake routine makes Drive return early.
 */
#include "game/race/Vehicle.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/foundations/tasks/CustomYields.h"
#include "game/race/ColorScheme.h"

RACER_REGISTER_COMPONENT(Vehicle);

namespace {

// t is held to 0..1, so a large rate times step lands on b instead of overshooting it.
float Lerp(float a, float b, float t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return a + (b - a) * t;
}

// lo when x < lo, hi when x > hi: with lo > hi (a negative speed) it still
// gives one of the two instead of the undefined result of std::clamp.
float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

void Vehicle::Describe(engine::TypeBuilder<Vehicle>& t) {
  t.Validate(&Vehicle::CheckMaterialSlot)
      .Field("renderers", &Vehicle::renderers)
      .Field("matIndex", &Vehicle::matIndex)
      .Field("iconMaterial", &Vehicle::iconMaterial)
      .Field("maxSteeringAngle", &Vehicle::maxSteeringAngle)
      .Field("steeringLerpSpeed", &Vehicle::steeringLerpSpeed)
      .Field("constSpeed", &Vehicle::constSpeed)
      .Field("speed", &Vehicle::speed)
      .Field("speedLerpSpeed", &Vehicle::speedLerpSpeed)
      .Field("boostFactor", &Vehicle::boostFactor)
      .Field("brakeDuration", &Vehicle::brakeDuration)
      .Field("brakeFactor", &Vehicle::brakeFactor)
      .Field("onBoostChanged", &Vehicle::onBoostChanged)
      .Method("Brake", &Vehicle::Brake)
      .Method("Drive", &Vehicle::Drive)
      .Method("SetNumBoosts", &Vehicle::SetNumBoosts);
}

void Vehicle::OnCreate() {
  if (auto* collider = GetComponent<engine::Collider>()) body = collider->attachedRigidbody();
  // Restart makes a second bump during a brake begin the wait anew, so it lasts brakeDuration from
  // the latest one.
  brakeTask.emplace(this, [this] { return BrakeSequence(); }, Orbek::Tasks::RetriggerBehaviour::Restart);
}

void Vehicle::Drive(float steering) {
  // Leaves angle, speed and body velocity as they are; easing resumes from the stored values
  // afterwards.
  if (isBraked) return;
  const float h = engine::Time::FixedDeltaTime();
  steeringAngle = Lerp(steeringAngle, maxSteeringAngle * steering, steeringLerpSpeed * h);

  const float boost = std::pow(boostFactor, static_cast<float>(numBoosts));
  // The handicap scales the stored speed, so it acts again on every step.
  currentSpeed = Lerp(currentSpeed, speed * boost, speedLerpSpeed * h) * handicap;

  engine::Rigidbody* rb = body.Get();
  if (!rb) return;  // no body yet (or it died with its racer): nothing to move
  // The boost enters a second time here. With speed 10, boostFactor 1.5, handicap 1 and one boost,
  // currentSpeed settles at 15 and v is 22.5. Three boosts multiply by 3.375, which the cap holds
  // to 2.5.
  const float v = Clamp(currentSpeed * boost, currentSpeed, 2.5f * currentSpeed);
  const float angle = steeringAngle * kDegreesToRadians;
  // With constSpeed the horizontal speed stays v at any angle: v = 10 at 45 degrees gives 7.07
  // each way. Without it forward stays 10 and the sideways 7.07 comes on top.
  const float forward = constSpeed ? v * std::cos(angle) : v;
  const float sideways = v * std::sin(angle);
  // The vertical velocity is passed through so that gravity keeps working.
  rb->SetVelocity({sideways, rb->velocity().y, forward});
}

void Vehicle::Brake() {
  if (brakeTask) brakeTask->Run();
}

engine::Sequence Vehicle::BrakeSequence() {
  isBraked = true;
  co_yield std::make_shared<Orbek::CustomYields::Wait>(brakeDuration);
  isBraked = false;
}

void Vehicle::SetNumBoosts(int count) {
  numBoosts = count;
  // Fires on every call, even when the count is unchanged; listeners learn only whether any boost
  // is active.
  onBoostChanged.Invoke(count != 0);
}

void Vehicle::CheckMaterialSlot(const engine::ReportSetting& report) const {
  for (const engine::Ref<engine::Renderer>& ref : renderers) {
    const engine::Renderer* renderer = ref.Get();
    // Empty references are skipped, and the first renderer lacking the slot ends the check, since
    // matIndex is one setting shared by them all.
    if (!renderer || (matIndex >= 0 && matIndex < renderer->MaterialCount())) continue;
    const int slots = renderer->MaterialCount();
    report("matIndex", "slot " + std::to_string(matIndex) + " does not exist on the renderer of '" +
                           renderer->gameObject().Name() + "' (" + std::to_string(slots) + " material slot" +
                           (slots == 1 ? ")" : "s)"));
    return;
  }
}

void Vehicle::SetColorScheme(const ColorScheme& colorScheme) {
  for (const engine::Ref<engine::Renderer>& ref : renderers) {
    engine::Renderer* renderer = ref.Get();
    if (!renderer) continue;
    engine::Material& material = renderer->GetMaterial(matIndex);
    material.SetColor("_Color1", colorScheme.color1);
    material.SetColor("_Color2", colorScheme.color2);
  }
}
