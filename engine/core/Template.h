#pragma once
// Object templates: a tree of object descriptions with their components'
// field values. Scenes are templates with many roots; a spawnable template has
// one. Both come from content files or are made in code, and both are turned
// into live objects by the same builder.
//
// File form:
//   {"objects": [{"id": "racer", "name": "Racer", "position": [0, 0, 0],
//                 "rotation": [0, 90, 0], "layer": "Racers", "tag": "Player",
//                 "components": [{"type": "Player", "switchDelay": 0.25}],
//                 "children": [...]},
//                {"template": "templates/Booster.json", "name": "Booster 1",
//                 "position": [0, 0, 40], "overrides": {"Booster": {...}}}]}
// References ({"ref": "id"}) name objects of the same file; a nested
// template's references stay inside that template.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

struct ComponentDesc {
  std::string type;
  Json fields = Json::object();
  bool enabled = true;
  // The registered type, found when the file is read rather than at every
  // copy built; null for descriptions made in code (found by name then).
  const ComponentType* resolved = nullptr;
};

// An override's key: "Type" sets fields of the root's component,
// "Child/Grandchild:Type" those of a descendant's.
struct OverrideKey {
  std::string childPath, typeName;
  static OverrideKey Parse(const std::string& key);
  // The object the key names below `root`; null when the template has no
  // such child.
  GameObject* Target(GameObject& root) const;
};

// The ids one content file gives its objects, as a build (or a pool's
// rewind) of it sees them. "id/Child/Grandchild" reaches below an object of
// the file, into a placed template's own objects (whose ids are the
// template's business).
struct IdScope {
  std::map<std::string, GameObject*> ids;
  GameObject* Find(const std::string& id) const;
};

struct ObjectDesc {
  std::string id;
  std::string name = "Object";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};  // Euler degrees
  glm::vec3 scale{1.0f};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;

  // An instance of another template: its root, with this node's name, pose,
  // active flag, id and the per-type field overrides below.
  std::shared_ptr<const ObjectTemplate> nested;
  std::string nestedPath;
  Json overrides = Json::object();  // {"TypeName": {"field": value}}
  bool hasName = false, hasTag = false, hasLayer = false, hasScale = false;

  ObjectDesc& Child(std::string childName) {
    children.emplace_back();
    children.back().name = std::move(childName);
    return children.back();
  }
  ObjectDesc& With(std::string type, Json values = Json::object(), bool enabledFlag = true) {
    components.push_back({std::move(type), std::move(values), enabledFlag});
    return *this;
  }
  ObjectDesc& At(glm::vec3 p) { position = p; return *this; }
  ObjectDesc& Id(std::string i) { id = std::move(i); return *this; }
};

class ObjectTemplate {
 public:
  std::string path;  // file it came from, for errors
  std::vector<ObjectDesc> roots;

  ObjectDesc& Root(std::string name) {
    roots.emplace_back();
    roots.back().name = std::move(name);
    return roots.back();
  }

  // Parses the file form above. Errors name the file, object and field.
  static std::shared_ptr<ObjectTemplate> FromJson(const Json& json, const std::string& path);
  static std::shared_ptr<const ObjectTemplate> Load(const std::string& path) {
    return Assets::Load<ObjectTemplate>(path);
  }

  // Builds every component of every object without running any of them and
  // reports every unknown type, unknown field or bad value.
  std::vector<ContentError> Check() const;

  // The first component of `type` (or of a type derived from it) in the
  // template, roots first, depth first, nested templates and their overrides
  // included, built on its own with the template's plain field values: what a
  // spawned copy would be set to, without spawning one. References stay
  // empty and no hook runs. Null when the template has no such component.
  std::unique_ptr<Component> DescribedComponent(const std::string& type) const;
  template <class T>
  std::unique_ptr<T> Described(const std::string& type) const {
    std::unique_ptr<Component> c = DescribedComponent(type);
    if (!dynamic_cast<T*>(c.get())) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(c.release()));
  }
};

// Template references in fields are asset paths.
template <>
struct FieldCodec<std::shared_ptr<const ObjectTemplate>> {
  static constexpr const char* kind = "template";
  static void Read(std::shared_ptr<const ObjectTemplate>& v, const Json& j, ReadContext& c);
  static Json Write(const std::shared_ptr<const ObjectTemplate>& v, WriteContext&);
};

}  // namespace engine
