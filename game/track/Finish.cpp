#include "game/track/Finish.h"

#include <algorithm>

#include "engine/persist/FileAccess.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/Singleton.h"
#include "game/levels/LevelSystem.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/RacerBehind.h"
#include "game/track/PlayerReachedFinish.h"

RACER_REGISTER_COMPONENT(Finish);

void Finish::OnTriggerBegin(engine::Collider& other) {
  Player* racer = RacerBehind(other);
  if (!racer) return;
  if (std::find(players.begin(), players.end(), engine::Ref<Player>(racer)) != players.end()) return;

  if (racer->GetComponent<PlayerController>()) {
    // The save, the recordings and the advert pacing a finish writes reach
    // the disk as one change: each folder synced once.
    engine::FileAccess::Together together;
    const auto place = static_cast<std::int32_t>(players.size());
    LevelSystem& levelSystem = Singleton<LevelSystem>::Instance();
    if (place == 0) levelSystem.Win();
    else levelSystem.Lose();
    EventBus::Send(std::make_shared<PlayerReachedFinish>(this, racer, place));
  }
  players.push_back(racer);
}
