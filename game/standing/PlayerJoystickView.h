#pragma once
// The steering input: every physics step, while shown, it hands the virtual
// joystick's horizontal direction (-1..1, 0 while untouched) to the human
// racer's controller, whose first non-zero input starts the race.
//
// It binds to the PlayerController of the level, so it belongs in the level
// scene (templates/LevelHUD.json). The joystick on the same object draws
// nothing from the start (the onboarding hint shows the gesture) and keeps
// taking touches. When the level ends the view hides: its object goes
// inactive and the racer gets no steering input any more.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Joystick.h"
#include "game/foundations/views/View.h"
#include "game/race/PlayerController.h"

class PlayerJoystickView : public Orbek::Views::View<PlayerController> {
 public:
  void OnCreate() override;
  void OnPhysicsStep() override;

  static void Describe(engine::TypeBuilder<PlayerJoystickView>& t) {}

 private:
  engine::Ref<engine::Joystick> joystick;
};
