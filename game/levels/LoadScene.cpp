/*
 * Schedules LoadTheScene by name at start, so the registered method name and the string given to
 * Invoke must stay the same.
 */
#include "game/levels/LoadScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

RACER_REGISTER_COMPONENT(LoadScene);

void LoadScene::Describe(engine::TypeBuilder<LoadScene>& t) {
  t.Field("sceneToLoad", &LoadScene::sceneToLoad).Method("LoadTheScene", &LoadScene::LoadTheScene);
}

void LoadScene::OnStart() { Invoke("LoadTheScene", delay); }

void LoadScene::LoadTheScene() {
  // Comes before the path is read, so the scale is reset even when an unset scene throws.
  engine::Time::SetTimeScale(1);
  const std::string& path = sceneToLoad.Path("sceneToLoad");
  engine::Engine::Current().LoadScene(path, engine::LoadSceneMode::Single);
}
