/*
 * Fills the message with the line, the racer and its place.
 */
#include "game/track/PlayerReachedFinish.h"

#include "game/track/Finish.h"
#include "game/race/Player.h"

PlayerReachedFinish::PlayerReachedFinish(Finish* finish, Player* player, std::int32_t place)
    : finish(finish), player(player), place(place) {}
