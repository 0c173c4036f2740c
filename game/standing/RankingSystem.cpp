/*
 * Turns racer positions into progress values and AI handicaps, driven by level messages.
 * GetReferences fills the racer references and both z values, which the repeating pass reads
 * without looking anything up again. A pass takes the human's progress first, then handles the AI
 * racers against it, and raises OnChanged last, so that listeners read a finished set of values.
 */
#include "game/standing/RankingSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/track/Finish.h"

void RankingSystem::OnCreate() {
  // Made before the subscriptions, whose handlers use the task without a null check.
  rankTask = std::make_unique<Orbek::Tasks::Task<>>(this, [this] { return Rank(); }, Orbek::Tasks::BaseTask::Ignore);
  EventBus::Subscribe<LevelLoaded>(this, [this](LevelLoaded&) { GetReferences(); });
  EventBus::Subscribe<LevelStarted>(this, [this](LevelStarted&) { rankTask->Run(); });
  EventBus::Subscribe<LevelEnded>(this, [this](LevelEnded&) { rankTask->Stop(); });
}

void RankingSystem::GetReferences() {
  // The loop below appends, so without this the previous level's entries would stay in the list.
  aiPlayers.clear();
  player = nullptr;
  for (Player* racer : engine::FindObjectsOfType<Player>()) {
    if (racer->GetComponent<PlayerController>()) player = racer;
    if (racer->GetComponent<AIPlayerController>()) aiPlayers.emplace_back(racer);
  }
  // A level without a human racer or a finish line measures nothing rather
  // than failing the level load: every progress then reads 0.
  Player* human = player.Get();
  Finish* finish = engine::FindObjectOfType<Finish>();
  if (!human) engine::Log::Warning("RankingSystem: no racer with a PlayerController in the loaded scenes");
  if (!finish) engine::Log::Warning("RankingSystem: no Finish in the loaded scenes");
  levelCurves = engine::FindObjectOfType<LevelHandicap>();
  startZ = human ? human->transform().position().z : 0.0f;
  // Equal ends are what GetProgressOfPlayer tests for before it divides.
  finishZ = human && finish ? finish->transform().position().z : startZ;
}

float RankingSystem::GetProgressOfPlayer(const Player& racer) const {
  if (startZ == finishZ) return 0.0f;
  float z = racer.transform().position().z;
  // With a start at 10 and a finish at -90, a racer at -40 gives -50 / -100 = 0.5, and one at 20
  // gives -0.1, clamped to 0.
  return std::clamp((z - startZ) / (finishZ - startZ), 0.0f, 1.0f);
}

float RankingSystem::GetAIHandicap(float aiProgress, float humanProgress) const {
  // Both factors come from the same source; a level's curve is not mixed with one of this
  // component's.
  if (const LevelHandicap* level = levelCurves.Get())
    return level->handicapCurveByProgress.Evaluate(aiProgress) *
           level->handicapCurveByLead.Evaluate(aiProgress - humanProgress);
  return handicapCurveByProgress.Evaluate(aiProgress) * handicapCurveByLead.Evaluate(aiProgress - humanProgress);
}

void RankingSystem::RankOnce() {
  // Starts from 0 in each pass, so the best value can also drop, and reads 0 when no AI racer is
  // left.
  progressOfBestAI = 0.0f;
  Player* human = player.Get();
  playerProgress = human ? GetProgressOfPlayer(*human) : 0.0f;
  for (const engine::Ref<Player>& ref : aiPlayers) {
    Player* racer = ref.Get();
    if (!racer) continue;  // gone with its level before the pass stopped
    float p = GetProgressOfPlayer(*racer);
    if (p > progressOfBestAI) progressOfBestAI = p;
    racer->SetHandicap(GetAIHandicap(p, playerProgress));
  }
  OnChanged.Invoke();
}

engine::Sequence RankingSystem::Rank() {
  while (true) {
    RankOnce();
    co_yield engine::NextFrame;
  }
}

void RankingSystem::Describe(engine::TypeBuilder<RankingSystem>& t) {
  t.Field("handicapCurveByProgress", &RankingSystem::handicapCurveByProgress)
      .Field("handicapCurveByLead", &RankingSystem::handicapCurveByLead)
      .Method("GetReferences", &RankingSystem::GetReferences);
}

RACER_REGISTER_COMPONENT(RankingSystem);
