#pragma once
// Loads the active scene again in single mode, for a control bound in
// content (a debug screen). During a race the active scene is the level, so
// this reloads the level alone, without the main scene.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class ResetScene : public engine::Component {
 public:
  void ResetThisScene();
  static void Describe(engine::TypeBuilder<ResetScene>& t) { t.Method("ResetThisScene", &ResetScene::ResetThisScene); }
};
