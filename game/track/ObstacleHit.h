#pragma once
// A racer collided with an obstacle (effects and feedback play on it; the
// physics of the hit is the contact's own).
#include "engine/core/Object.h"
#include "game/foundations/eventbus/Message.h"

class Obstacle;
class Player;

class ObstacleHit : public Message {
 public:
  ObstacleHit(Obstacle* obstacle, Player* player);

  engine::Ref<Obstacle> obstacle;  // the obstacle hit
  engine::Ref<Player> player;      // the racer that hit it
};
