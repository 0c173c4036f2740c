/*
 * Holds the registered rules and runs them over one parsed template. RunChecks walks the object
 * tree and calls the rules for each component's type, then the rules for the file as a whole.
 * Rules report by appending to the caller's error list, so what they found before an exception is
 * kept.
 */
#include "engine/content/ContentChecks.h"

#include <map>

namespace engine::content {
namespace {

// A multimap, so several rules can be registered for one component type.
std::multimap<std::string, ComponentCheck>& ComponentChecks() {
  static std::multimap<std::string, ComponentCheck> checks;
  return checks;
}
std::vector<SceneCheck>& SceneChecks() {
  static std::vector<SceneCheck> checks;
  return checks;
}

// Visits an object's components before its children and builds the path on the way down: "Wheel"
// under "Car" is "Car/Wheel".
template <class Visit>
void Walk(const std::vector<ObjectDesc>& descs, const std::string& parentPath, Visit&& visit) {
  for (const ObjectDesc& s : descs) {
    const std::string path = parentPath.empty() ? s.name : parentPath + "/" + s.name;
    for (const ComponentDesc& c : s.components) visit(path, c);
    Walk(s.children, path, visit);
  }
}

}  // namespace

// The pointers refer to components inside `objects` and are valid only as long as that template
// is.
std::vector<std::pair<std::string, const ComponentDesc*>> SceneSite::Components(const std::string& type) const {
  std::vector<std::pair<std::string, const ComponentDesc*>> out;
  Walk(objects.roots, "", [&](const std::string& path, const ComponentDesc& c) {
    if (c.type == type) out.emplace_back(path, &c);
  });
  return out;
}

void AddComponentCheck(std::string typeName, ComponentCheck check) {
  ComponentChecks().emplace(std::move(typeName), std::move(check));
}

void AddSceneCheck(SceneCheck check) { SceneChecks().push_back(std::move(check)); }

void RunChecks(const ObjectTemplate& objects, int buildIndex, std::vector<ContentError>& errors) {
  // A rule that reads a value of an unexpected type still ends in an error
  // naming the file, not in a bare exception that ends the whole check.
  auto guarded = [&](const std::string& objectPath, auto&& check) {
    try {
      check();
    } catch (const Json::exception& e) {
      errors.emplace_back(objects.path, objectPath, "", std::string("unexpected value: ") + e.what());
    }
  };
  Walk(objects.roots, "", [&](const std::string& path, const ComponentDesc& c) {
    // The range is empty for a type without rules, so such components pass unexamined.
    auto [from, to] = ComponentChecks().equal_range(c.type);
    for (auto it = from; it != to; ++it)
      guarded(path, [&] { it->second(ComponentSite{objects.path, path, c, c.fields, errors}); });
  });
  for (const SceneCheck& check : SceneChecks()) guarded("", [&] { check(SceneSite{objects, buildIndex, errors}); });
}

}  // namespace engine::content
