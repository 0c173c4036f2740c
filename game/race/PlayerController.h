#pragma once
// The human racer's driver, fed every physics step with the joystick's
// horizontal direction. Its first non-zero input starts the race for
// everybody (PlayerStartedPlaying, then the level system's StartPlaying). An
// AI racer that the human bumps loses control for its brake duration; the
// human's own vehicle is never braked by a bump. Past the finish nothing
// steers it any more and it rolls to a stop.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class Player;

class PlayerController : public engine::Component {
 public:
  // steering in -1..1; 0 never starts the race.
  void Drive(float steering);
  bool IsPlaying() const { return isPlaying; }

  void OnCreate() override;
  void OnPhysicsStep() override;

  static void Describe(engine::TypeBuilder<PlayerController>& t);

 private:
  void HitPlayer(Player* other);

  engine::Ref<Player> player;
  bool isPlaying = false;
  bool finished = false;
};
