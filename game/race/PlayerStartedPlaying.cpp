/*
 * Keeps the controller as an engine reference for the subscribers.
 */
#include "game/race/PlayerStartedPlaying.h"

#include "game/race/PlayerController.h"

PlayerStartedPlaying::PlayerStartedPlaying(PlayerController* playerController) : playerController(playerController) {}
