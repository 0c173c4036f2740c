#include "game/standing/PlayerJoystickView.h"

#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/PlayerController.h"
#include "game/race/SteeringFeed.h"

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
  // Read apart from applied: a recording or a replay sits between the two.
  if (controller && stick) controller->Drive(SteeringFeed::Pass({stick->Horizontal(), stick->IsHeld()}).steering);
}

RACER_REGISTER_COMPONENT(PlayerJoystickView);
