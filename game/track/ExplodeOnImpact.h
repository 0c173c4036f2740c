#pragma once
// Marks a projectile that explodes when it hits something. Breakable walls
// give way to it as they do to racers. The explosion itself belongs with the
// turrets and projectiles; for now the type is only tested for presence.
#include "engine/core/Component.h"

class ExplodeOnImpact : public engine::Component {};
