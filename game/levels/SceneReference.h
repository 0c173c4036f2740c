#pragma once
// A scene chosen in content: the scene's path in the content folder
// ("scenes/Main.scene.json") or its bare name ("Main"); the engine loads
// either. Written in content as that string, or null for none.
#include <string>

#include "engine/core/Registry.h"

class SceneReference {
 public:
  SceneReference() = default;
  explicit SceneReference(std::string path) : scenePath(std::move(path)) {}

  const std::string& ScenePath() const { return scenePath; }
  void SetScenePath(std::string path) { scenePath = std::move(path); }
  bool IsSet() const { return !scenePath.empty(); }

  // The path to load. An unset reference is a NullReferenceError naming
  // `what` (the field it came from).
  const std::string& Path(const char* what = "scene reference") const;
  operator std::string() const { return Path(); }

 private:
  std::string scenePath;
};

// When content is checked, a reference must name a scene of the build list.
template <>
struct engine::FieldCodec<SceneReference> {
  static constexpr const char* kind = "scene";
  static void Read(SceneReference& v, const Json& j, ReadContext& c);
  static Json Write(const SceneReference& v, WriteContext&);
};
