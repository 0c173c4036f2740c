#pragma once
// Keeps this object facing the way `_targetPlayer` faces (its position is
// its own): a shadow rider, an arrow that points where the racer goes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

class TrialScript : public engine::Component {
 public:
  void OnFrame() override;
  static void Describe(engine::TypeBuilder<TrialScript>& t) { t.Field("_targetPlayer", &TrialScript::_targetPlayer); }

 private:
  engine::Ref<engine::Transform> _targetPlayer;
};
