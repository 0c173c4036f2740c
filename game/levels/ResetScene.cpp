/*
 * Takes the scene's name at call time, so one control serves whichever scene is active.
 */
#include "game/levels/ResetScene.h"

#include "engine/core/Engine.h"

RACER_REGISTER_COMPONENT(ResetScene);

void ResetScene::ResetThisScene() {
  engine::Engine& e = engine::Engine::Current();
  e.LoadScene(e.ActiveScene().name(), engine::LoadSceneMode::Single);
}
