#pragma once
// A level-building helper: puts a group of objects on layer 7 ("Hidden"),
// which the game's cameras leave out, the group itself and everything below
// it. Nothing calls it while racing.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

class HideObjects : public engine::Component {
 public:
  static constexpr int hiddenLayer = 7;
  void MoveToLayer(engine::Transform* groupToHide);
};
