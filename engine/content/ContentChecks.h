#pragma once
// Rules that a component's or a scene's settings must keep beyond what each
// field's own reader sees: a loop-back index inside the level list, a start-up
// scene that leads to the main scene. The owner of a component registers
// them; the content check runs them over every scene and template.
//
//   engine::content::AddComponentCheck("LevelSystem", [](const engine::content::ComponentSite& s) {
//     if (!s.fields.contains("levelScenes")) s.Report("levelScenes", "needs at least one level");
//   });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Template.h"

namespace engine::content {

// One component as the file gives it: its fields (only those written; the
// rest keep their defaults) and where it is.
struct ComponentSite {
  const std::string& file;
  std::string objectPath;
  const ComponentDesc& component;
  const Json& fields;
  std::vector<ContentError>& errors;

  void Report(const std::string& field, const std::string& what) const {
    errors.emplace_back(file, objectPath, field, what);
  }
};

// One scene or template file; buildIndex is its position in the build list,
// -1 when it is not a build entry.
struct SceneSite {
  const ObjectTemplate& objects;
  int buildIndex;
  std::vector<ContentError>& errors;

  void Report(const std::string& what) const { errors.emplace_back(objects.path, "", "", what); }
  // Every component of the given type written in the file (placed templates
  // are not looked into), with its object path.
  std::vector<std::pair<std::string, const ComponentDesc*>> Components(const std::string& type) const;
};

using ComponentCheck = std::function<void(const ComponentSite&)>;
using SceneCheck = std::function<void(const SceneSite&)>;

void AddComponentCheck(std::string typeName, ComponentCheck check);
void AddSceneCheck(SceneCheck check);

// Runs every registered check over one parsed file.
void RunChecks(const ObjectTemplate& objects, int buildIndex, std::vector<ContentError>& errors);

}  // namespace engine::content
