#pragma once
// Keeps this object facing the way `_targetPlayer` faces (its position is
// its own): a shadow rider, an arrow that points where the racer goes.
// Out of sight (scenery::Watch) it waits: its facing is the target's, so
// it is right again the first frame it is seen.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "game/presentation/Sight.h"

class TrialScript : public engine::Component {
 public:
  void OnFrame() override;
  static void Describe(engine::TypeBuilder<TrialScript>& t) { t.Field("_targetPlayer", &TrialScript::_targetPlayer); }

 private:
  engine::Ref<engine::Transform> _targetPlayer;
  scenery::Watch watch_;
};
