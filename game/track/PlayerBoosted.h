#pragma once
// A racer drove over a booster pad and got one more boost.
#include "engine/core/Object.h"
#include "game/foundations/eventbus/Message.h"

class Booster;
class Player;

class PlayerBoosted : public Message {
 public:
  PlayerBoosted(Booster* booster, Player* player);

  engine::Ref<Booster> booster;  // the pad
  engine::Ref<Player> player;    // the boosted racer
};
