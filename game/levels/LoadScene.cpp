#include "game/levels/LoadScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

RACER_REGISTER_COMPONENT(LoadScene);

void LoadScene::Describe(engine::TypeBuilder<LoadScene>& t) {
  t.Field("sceneToLoad", &LoadScene::sceneToLoad).Method("LoadTheScene", &LoadScene::LoadTheScene);
}

void LoadScene::OnStart() { Invoke("LoadTheScene", delay); }

void LoadScene::LoadTheScene() {
  const std::string& path = sceneToLoad.Path("sceneToLoad");
  engine::Time::SetTimeScale(1);
  engine::Engine::Current().LoadScene(path, engine::LoadSceneMode::Single);
}
