/*
 * Stores both racers as engine references, the reporting one first.
 */
#include "game/race/PlayerHit.h"

#include "game/race/Player.h"

PlayerHit::PlayerHit(Player* player, Player* other) : player(player), other(other) {}
