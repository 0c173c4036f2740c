#pragma once
// Loads a chosen scene in single mode 5 seconds (scaled game time) after it
// starts, with the time scale back at 1. Leaving its scene earlier cancels it.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/levels/SceneReference.h"

class LoadScene : public engine::Component {
 public:
  static constexpr float delay = 5.0f;  // seconds

  void OnStart() override;
  static void Describe(engine::TypeBuilder<LoadScene>& t);

 private:
  // Run by name. An unset sceneToLoad is a NullReferenceError; nothing loads.
  void LoadTheScene();

  SceneReference sceneToLoad;
};
