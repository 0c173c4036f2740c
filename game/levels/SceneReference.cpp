#include "game/levels/SceneReference.h"

#include "engine/content/Content.h"
#include "engine/core/Exceptions.h"

const std::string& SceneReference::Path(const char* what) const {
  if (scenePath.empty()) throw engine::NullReferenceError(std::string(what) + " is not set");
  return scenePath;
}

void engine::FieldCodec<SceneReference>::Read(SceneReference& v, const Json& j, ReadContext& c) {
  if (j.is_null()) {
    v = SceneReference();
    return;
  }
  if (!j.is_string()) c.Fail("expected a scene path such as \"scenes/Main.scene.json\"");
  v.SetScenePath(j.get<std::string>());
  // Only while a file is checked (the content check, and every scene before
  // its first load): a scene built without a check names what it likes, and
  // the engine reports an unknown one when it is asked to load it.
  if (c.errors && !engine::content::KnownBuildList().empty() && !engine::content::IsKnownScene(v.ScenePath()))
    c.Report("scene '" + v.ScenePath() + "' is not in the build list");
}

engine::Json engine::FieldCodec<SceneReference>::Write(const SceneReference& v, WriteContext&) {
  if (!v.IsSet()) return nullptr;
  return v.ScenePath();
}
