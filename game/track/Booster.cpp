/*
 * Calls Boost before sending PlayerBoosted, so receivers see the racer already boosted; colliders
 * without a racer behind them are ignored.
 */
#include "game/track/Booster.h"

#include "game/foundations/eventbus/EventBus.h"
#include "game/race/Player.h"
#include "game/race/RacerBehind.h"
#include "game/track/PlayerBoosted.h"

RACER_REGISTER_COMPONENT(Booster);

void Booster::OnTriggerBegin(engine::Collider& other) {
  Player* racer = RacerBehind(other);
  if (!racer) return;
  racer->Boost();
  EventBus::Send(std::make_shared<PlayerBoosted>(this, racer));
}
