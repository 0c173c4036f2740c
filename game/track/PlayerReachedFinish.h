#pragma once
// The human player's racer crossed the finish line. Sent after the level
// system's Win or Lose, so the level's result is out before the place.
#include <cstdint>

#include "engine/core/Object.h"
#include "game/foundations/eventbus/Message.h"

class Finish;
class Player;

class PlayerReachedFinish : public Message {
 public:
  PlayerReachedFinish(Finish* finish, Player* player, std::int32_t place);

  engine::Ref<Finish> finish;  // the line
  engine::Ref<Player> player;  // the human player's racer
  std::int32_t place;          // racers that crossed before it: 0 = first
};
