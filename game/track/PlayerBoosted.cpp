/*
 * Fills the message with the pad and the boosted racer.
 */
#include "game/track/PlayerBoosted.h"

#include "game/track/Booster.h"
#include "game/race/Player.h"

PlayerBoosted::PlayerBoosted(Booster* booster, Player* player) : booster(booster), player(player) {}
