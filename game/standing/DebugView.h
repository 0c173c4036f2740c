#pragma once
// The tuning panel: live sliders over the human racer's current vehicle.
// A show toggle reveals the rest: sliders for the vehicle's steering lerp
// speed, largest steering angle and speed, for its Turn's drift, its Lean's
// lean and lean lerp and its Fly's flight height and rise speed (each shown
// only while the vehicle has that behaviour), a drop-down for its speed
// mode, a toggle for the joystick's visibility, and a row of switch buttons
// that swap the racer's vehicle on the spot.
//
// Every write goes to the vehicle the racer drives at that moment (and the
// first Turn, Lean or Fly on that vehicle's object or below it), and acts
// from its next physics step. After a swap the panel reloads from the new
// vehicle; refreshing writes each value back to where it came from, so it
// changes nothing.
//
// Speed mode entries: 0 steers the velocity (constSpeed), 1 adds sideways speed.
//
// Present in development builds, and in release builds run with --tuning
// (EnableInRelease); otherwise it switches itself off at creation.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "game/foundations/views/View.h"
#include "game/race/Player.h"
#include "game/race/Vehicle.h"
#include "game/standing/ValueDropdown.h"
#include "game/standing/ValueSlider.h"
#include "game/standing/ValueToggle.h"

namespace engine {
class Joystick;
}
class Fly;
class Lean;
class Turn;

class DebugView : public Orbek::Views::View<Player> {
 public:
  // Release builds show the panel only when asked (the --tuning flag).
  static void EnableInRelease(bool enable) { enabledInRelease = enable; }
  static bool Allowed();

  void UpdateValues();
  // Swaps the racer's vehicle, the racer's own position as the switch origin.
  void Switch(VehicleTemplate vehicle);

  Player* Racer() const { return target.Get(); }

  void OnCreate() override;
  void OnStart() override;
  static void Describe(engine::TypeBuilder<DebugView>& t);

 private:
  Vehicle* Current() const;
  template <class B> B* Behaviour() const;
  void Listen(const engine::Ref<ValueSlider>& slider, std::function<void(float)> write);

  engine::Ref<ValueToggle> showDebugToggle;
  engine::Ref<engine::GameObject> vehicleSelection;
  engine::Ref<ValueSlider> steerSpeedSlider;
  engine::Ref<ValueSlider> maxSteeringAngleSlider;
  engine::Ref<ValueSlider> driveSpeedSlider;
  engine::Ref<ValueSlider> driftSlider;
  engine::Ref<ValueSlider> leanSlider;
  engine::Ref<ValueSlider> leanLerpSlider;
  engine::Ref<ValueSlider> flightHeightSlider;
  engine::Ref<ValueSlider> riseSpeedSlider;
  engine::Ref<ValueDropdown> speedVectorDropdown;
  engine::Ref<ValueToggle> showJoystickToggle;

  static inline bool enabledInRelease = false;
};
