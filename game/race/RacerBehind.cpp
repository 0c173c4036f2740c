/*
 * RacerBehind looks up the attached body and leaves the null check to RacerOf, which collision
 * handlers call directly.
 */
#include "game/race/RacerBehind.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/Player.h"

Player* RacerOf(const engine::Rigidbody* body) { return body ? body->GetComponent<Player>() : nullptr; }

Player* RacerBehind(const engine::Collider& collider) { return RacerOf(collider.attachedRigidbody()); }
