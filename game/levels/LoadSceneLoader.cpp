#include "game/levels/LoadSceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

RACER_REGISTER_COMPONENT(LoadSceneLoader);

void LoadSceneLoader::Describe(engine::TypeBuilder<LoadSceneLoader>& t) {
  t.Field("sceneToLoad", &LoadSceneLoader::sceneToLoad).Method("LoadTheScene", &LoadSceneLoader::LoadTheScene);
}

void LoadSceneLoader::OnStart() { Invoke("LoadTheScene", delay); }

void LoadSceneLoader::LoadTheScene() {
  const std::string& path = sceneToLoad.Path("sceneToLoad");
  engine::Time::SetTimeScale(1);
  engine::Engine::Current().LoadScene(path);
}
