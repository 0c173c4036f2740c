/*
 * Loads the configured scene shortly after start, and adds content checks for this component, for
 * LoadScene and for the start-up scene. The checks are registered during static initialisation and
 * read the scenes' stored fields, not running loaders.
 */
#include "game/levels/LoadSceneLoader.h"

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/content/ContentChecks.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

RACER_REGISTER_COMPONENT(LoadSceneLoader);

namespace {

void CheckTarget(const engine::content::ComponentSite& site) {
  if (!site.fields.contains("sceneToLoad") || site.fields["sceneToLoad"].is_null())
    site.Report("sceneToLoad", "not set: nothing would be loaded");
}

// The game comes up through the start-up scene: some loader there must lead
// to the main scene.
void CheckStartupScene(const engine::content::SceneSite& site) {
  const auto& build = engine::content::KnownBuildList();
  // Index 0 is the start-up scene and build[1] the main scene, so a list of fewer than two entries
  // has no target to compare with.
  if (site.buildIndex != 0 || build.size() < 2) return;
  for (const char* type : {"LoadSceneLoader", "LoadScene"})
    for (const auto& [path, desc] : site.Components(type)) {
      // A missing field becomes a JSON null, which fails the string test below, and the search
      // goes on to the next loader.
      const engine::Json& target = desc->fields.contains("sceneToLoad") ? desc->fields["sceneToLoad"] : engine::Json();
      // The target may be written as a path or as a name, and one match from either loader type is
      // enough.
      if (target.is_string() && (target.get<std::string>() == build[1].path || target.get<std::string>() == build[1].name))
        return;
    }
  site.Report(fmt::format("the start-up scene needs a LoadSceneLoader or LoadScene whose sceneToLoad is the main scene '{}'",
                          build[1].path));
}

const bool kLoaderChecks = [] {
  engine::content::AddComponentCheck("LoadSceneLoader", CheckTarget);
  engine::content::AddComponentCheck("LoadScene", CheckTarget);
  engine::content::AddSceneCheck(CheckStartupScene);
  return true;
}();

}  // namespace

void LoadSceneLoader::Describe(engine::TypeBuilder<LoadSceneLoader>& t) {
  t.Field("sceneToLoad", &LoadSceneLoader::sceneToLoad).Method("LoadTheScene", &LoadSceneLoader::LoadTheScene);
}

void LoadSceneLoader::OnStart() { Invoke("LoadTheScene", delay); }

void LoadSceneLoader::LoadTheScene() {
  engine::Time::SetTimeScale(1);
  const std::string& path = sceneToLoad.Path("sceneToLoad");
  // Relies on the default load mode, which has to be single for the open scenes to be replaced.
  engine::Engine::Current().LoadScene(path);
}
