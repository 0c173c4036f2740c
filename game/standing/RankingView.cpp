#include "game/standing/RankingView.h"

#include <string>

#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/SaveGameLoaded.h"
#include "game/levels/SaveGameSystem.h"
#include "game/race/Player.h"
#include "game/track/PlayerReachedFinish.h"

void RankingView::OnCreate() {
  AutoBind();
  EventBus::Subscribe<PlayerReachedFinish>(this, [this](PlayerReachedFinish&) { Hide(); });
  ShowLevel(SaveGameSystem::Data().currentStage);
  // The save game reads its file before its first frame, after every
  // component's creation: the number is written again from the stage read,
  // before anything is drawn (else the frames until the level is in show
  // the first level's number). The level system may then mend the stage it
  // read, so it is written once more when the level has loaded, when the
  // stage is settled whatever the order of the main scene's objects.
  EventBus::Subscribe<SaveGameLoaded>(this, [this](SaveGameLoaded& loaded) {
    if (loaded.saveGameData) ShowLevel(loaded.saveGameData->currentStage);
  });
  EventBus::Subscribe<LevelLoaded>(this, [this](LevelLoaded& loaded) { ShowLevel(loaded.stage); });
}

void RankingView::ShowLevel(int stage) {
  if (engine::UiLabel* label = levelText.Get()) label->SetText(std::to_string(static_cast<long long>(stage) + 1));
}

void RankingView::Sync(RankingSystem& ranking) {
  if (engine::UiSlider* s = playerSlider.Get()) s->SetValue(ranking.PlayerProgress());
  if (engine::UiSlider* s = aiSlider.Get()) s->SetValue(ranking.ProgressOfBestAI());
  if (engine::UiLabel* label = aiPositionText.Get())
    label->SetText(ranking.PlayerProgress() > ranking.ProgressOfBestAI() ? "2nd" : "1st");
}

void RankingView::Describe(engine::TypeBuilder<RankingView>& t) {
  t.Field("playerSlider", &RankingView::playerSlider)
      .Field("aiSlider", &RankingView::aiSlider)
      .Field("aiPositionText", &RankingView::aiPositionText)
      .Field("levelText", &RankingView::levelText);
}

RACER_REGISTER_COMPONENT(RankingView);
