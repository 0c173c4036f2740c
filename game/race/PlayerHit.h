#pragma once
// Sent by a racer each time its body collides with another racer's body. One
// contact between two racers gives two of these, one from each side.
#include "engine/core/Object.h"
#include "game/foundations/eventbus/Message.h"

class Player;

class PlayerHit : public Message {
 public:
  PlayerHit(Player* player, Player* other);

  engine::Ref<Player> player;  // the racer reporting the collision
  engine::Ref<Player> other;   // the racer it collided with
};
