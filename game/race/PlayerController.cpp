#include "game/race/PlayerController.h"

#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/Singleton.h"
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
