/*
 * Fills the message with the obstacle and the racer involved.
 */
#include "game/track/ObstacleHit.h"

#include "game/track/Obstacle.h"
#include "game/race/Player.h"

ObstacleHit::ObstacleHit(Obstacle* obstacle, Player* player) : obstacle(obstacle), player(player) {}
