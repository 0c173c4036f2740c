#pragma once
// A level's own rubber-banding. Placed in a level scene, its two curves take
// the place of the ranking system's for that level: a long level with many
// ways to lose time may want the rivals to close up harder than a short
// first level does. Same meaning and ranges as RankingSystem's curves.
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class LevelHandicap : public engine::Component {
 public:
  // Factor by the AI's own progress, x from 0 to 1.
  engine::AnimationCurve handicapCurveByProgress = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  // Factor by the AI's lead over the player, x from -1 to 1.
  engine::AnimationCurve handicapCurveByLead = engine::AnimationCurve::Constant(-1.0f, 1.0f, 1.0f);

  static void Describe(engine::TypeBuilder<LevelHandicap>& t);
};
