#pragma once
// The start-up scene's loader: loads a chosen scene (the main scene) in
// single mode 0.1 seconds after it starts, with the time scale back at 1.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/levels/SceneReference.h"

class LoadSceneLoader : public engine::Component {
 public:
  static constexpr float delay = 0.1f;  // seconds

  void OnStart() override;
  static void Describe(engine::TypeBuilder<LoadSceneLoader>& t);

 private:
  // Run by name. An unset sceneToLoad is a NullReferenceError; nothing loads.
  void LoadTheScene();

  SceneReference sceneToLoad;
};
