/*
 * Turns a collision into an ObstacleHit message on the event bus; a contact for which RacerOf
 * finds no racer sends nothing.
 */
#include "game/track/Obstacle.h"

#include "engine/physics/Collision.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/race/Player.h"
#include "game/race/RacerBehind.h"
#include "game/track/ObstacleHit.h"

RACER_REGISTER_COMPONENT(Obstacle);

void Obstacle::OnCollisionBegin(const engine::Collision& collision) {
  Player* racer = RacerOf(collision.rigidbody);
  if (!racer) return;
  EventBus::Send(std::make_shared<ObstacleHit>(this, racer));
}
