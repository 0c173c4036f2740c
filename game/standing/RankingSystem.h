#pragma once
// How far along the track the human racer and the AI racers are, once per
// frame while a race runs, and the rubber-banding that follows from it.
//
// Progress is measured along world z alone, from the human racer's z when the
// level loaded (the starting grid) to the finish line's z, clamped to 0..1;
// a track that runs toward -z works the same. Every AI racer's handicap (a
// factor on its vehicle's speed) is set each pass to
//   handicapCurveByProgress(own progress) * handicapCurveByLead(own - player)
// where the lead is positive when the AI is ahead. The human racer's handicap
// is never touched. A level that carries a LevelHandicap has its curves used
// in place of these two while it is the loaded level.
//
// Life cycle, from the level messages only: LevelLoaded finds the racers and
// the two z positions, LevelStarted starts the per-frame pass (a second one
// while it runs is ignored), LevelEnded (won or failed) stops it. The values
// and handicaps of the last pass stay as they were.
#include <memory>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "game/foundations/tasks/Task.h"
#include "game/foundations/views/View.h"
#include "game/standing/LevelHandicap.h"

class Player;

class RankingSystem : public engine::Component, public Orbek::Views::IViewable {
 public:
  float PlayerProgress() const { return playerProgress; }
  float ProgressOfBestAI() const { return progressOfBestAI; }

  // Finds the racers of the loaded scenes (the one with a PlayerController is
  // the human racer, those with an AIPlayerController the AI racers), the
  // start z (the human racer's z now) and the finish z (the first Finish).
  void GetReferences();
  // 0 at the start line, 1 at the finish line; 0 when the two coincide.
  float GetProgressOfPlayer(const Player& player) const;
  float GetAIHandicap(float aiProgress, float playerProgress) const;
  // The level's own curves, found by GetReferences; null when it has none.
  const LevelHandicap* LevelCurves() const { return levelCurves.Get(); }

  const std::vector<engine::Ref<Player>>& AIPlayers() const { return aiPlayers; }
  Player* HumanPlayer() const { return player.Get(); }
  float StartZ() const { return startZ; }
  float FinishZ() const { return finishZ; }

  // Factor by the AI's own progress, x from 0 to 1. Defaults to 1 (no effect).
  engine::AnimationCurve handicapCurveByProgress = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  // Factor by the AI's lead over the player, x from -1 to 1. Defaults to 1.
  engine::AnimationCurve handicapCurveByLead = engine::AnimationCurve::Constant(-1.0f, 1.0f, 1.0f);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<RankingSystem>& t);

 private:
  engine::Sequence Rank();
  void RankOnce();

  float playerProgress = 0.0f;
  float progressOfBestAI = 0.0f;
  std::vector<engine::Ref<Player>> aiPlayers;
  engine::Ref<Player> player;
  engine::Ref<LevelHandicap> levelCurves;
  std::unique_ptr<Orbek::Tasks::Task<>> rankTask;
  float startZ = 0.0f;   // world z of the human racer when the level loaded
  float finishZ = 0.0f;  // world z of the finish line
};
