/*
 * Passes the stick's horizontal reading to the bound controller on physics steps; a step with
 * either of them missing does nothing.
 */
#include "game/standing/PlayerJoystickView.h"

#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/PlayerController.h"

void PlayerJoystickView::OnCreate() {
  joystick = GetComponent<engine::Joystick>();
  AutoBind();
  EventBus::Subscribe<LevelEnded>(this, [this](LevelEnded&) { Hide(); });
  // Only the drawing is switched off; OnPhysicsStep goes on reading the stick.
  if (engine::Joystick* stick = joystick.Get()) stick->SetVisible(false);
}

void PlayerJoystickView::OnPhysicsStep() {
  PlayerController* controller = target.Get();
  engine::Joystick* stick = joystick.Get();
  if (controller && stick) controller->Drive(stick->Horizontal());
}

RACER_REGISTER_COMPONENT(PlayerJoystickView);
