/*
 * Registers the component and lists its two curves by name with the type builder.
 */
#include "game/standing/LevelHandicap.h"

void LevelHandicap::Describe(engine::TypeBuilder<LevelHandicap>& t) {
  t.Field("handicapCurveByProgress", &LevelHandicap::handicapCurveByProgress)
      .Field("handicapCurveByLead", &LevelHandicap::handicapCurveByLead);
}

RACER_REGISTER_COMPONENT(LevelHandicap);
