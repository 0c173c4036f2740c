#pragma once
// The racer behind a collider: the Player on the object of the rigid body the
// collider is attached to. Colliders without a body, or whose body carries no
// Player, belong to no racer (null).
class Player;

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

Player* RacerBehind(const engine::Collider& collider);
Player* RacerOf(const engine::Rigidbody* body);
