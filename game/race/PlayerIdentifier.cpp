/*
 * Only registers the component, whose members are defined inline.
 */
#include "game/race/PlayerIdentifier.h"

RACER_REGISTER_COMPONENT(PlayerIdentifier);
