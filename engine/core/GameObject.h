#pragma once
// A scene object: name, own active flag, layer, tag, a Transform and its
// components. Objects are owned by their scene; the hierarchy lives in the
// transforms.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
struct SceneData;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int Layer() const { return layer_; }
  void SetLayer(int layer);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Scene GetScene() const;

  // Adds a component. Outside a creation batch, in an active object, the
  // component gets OnCreate and OnEnable before this returns.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AddComponent(std::unique_ptr<Component>(std::move(c)));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T> void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  // This object first, then its parents. Inactive objects are skipped unless asked.
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  // This object first, then its descendants depth first.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

  // Path of names from the scene root, "Track/Racer/Vehicle".
  std::string Path() const;
  // Appends this object, then everything under it depth first.
  void CollectSubtree(std::vector<GameObject*>& out);

 private:
  friend class Engine;
  friend class ObjectPools;
  friend class Transform;
  GameObject();  // out of line: a member's type is complete only in GameObject.cpp

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // cached: own flag and every parent's
  int sceneHandle_ = 0;
  // When it joined its scene, which orders the scene's objects (and so the
  // tick lists), where it sits in the scene's list, and the creation batch
  // that listed it last.
  std::uint64_t order_ = 0;
  std::size_t sceneIndex_ = 0;
  std::uint64_t batchMark_ = 0;
  void RefreshActiveInHierarchy();
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;

 public:
  // Which components may answer each contact hook (the physics world fills
  // it as it delivers contacts; engine/core/ContactListeners.h).
  struct ContactListeners;
  ContactListeners& contactListenersMade();

 private:
  std::unique_ptr<ContactListeners> contactListeners_;
};

}  // namespace engine

#define RACER_GAMEOBJECT_DEFINED
// The template members walk transforms: they need both classes complete,
// whichever of the two headers came first.
#if defined(RACER_TRANSFORM_DEFINED)
#include "engine/core/GameObjectInl.h"
#endif
