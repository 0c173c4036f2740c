#include "game/race/PlayerController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/Singleton.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LevelSystem.h"
#include "game/race/Player.h"
#include "game/race/PlayerStartedPlaying.h"

RACER_REGISTER_COMPONENT(PlayerController);

void PlayerController::Describe(engine::TypeBuilder<PlayerController>& t) {
  t.Method("Drive", &PlayerController::Drive);
}

void PlayerController::OnCreate() {
  player = GetComponent<Player>();
  if (Player* p = player.Get()) {
    engine::Ref<PlayerController> self(this);
    p->OnCollidedWithPlayer.Add([self](Player* other) {
      if (PlayerController* controller = self.Get()) controller->HitPlayer(other);
    });
  }
  EventBus::Subscribe<LevelEnded>(this, [this](LevelEnded&) { finished = true; });
}

// Once the human crosses the line nothing drives it (the joystick hides).
// Left to itself the body would slide on at full speed the length of the
// run-out into its end wall, taking the end camera, which looks back at it
// from in front, through that wall. It rolls to a stop in a second or two.
void PlayerController::OnPhysicsStep() {
  if (!finished) return;
  auto* rb = GetComponent<engine::Rigidbody>();
  if (!rb) return;
  constexpr float rollOutRate = 2.0f;  // per second: speed falls to an eighth in a second
  const float keep = std::exp(-rollOutRate * engine::Time::FixedDeltaTime());
  const glm::vec3 v = rb->velocity();
  rb->SetVelocity({v.x * keep, v.y, v.z * keep});
}

void PlayerController::HitPlayer(Player* other) {
  if (!other) return;
  if (Vehicle* vehicle = other->CurrentVehicle()) vehicle->Brake();
}

void PlayerController::Drive(float steering) {
  if (steering != 0 && !isPlaying) {
    isPlaying = true;
    EventBus::Send(std::make_shared<PlayerStartedPlaying>(this));
    Singleton<LevelSystem>::Instance().StartPlaying();
  }
  if (Player* p = player.Get()) p->Drive(steering);
}
