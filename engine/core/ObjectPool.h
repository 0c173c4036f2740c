#pragma once
// Pools of spawned copies, one per template and scene: the effects and shots
// that come and go all race long are parked when they are done instead of
// destroyed, and handed out again as if just made, so a blast costs neither
// a build from the template nor a walk over the scene to take it out again.
//
//   GameObject* fx = ObjectPools::Take(tmpl, position, rotation);  // parked or new
//   Destroy(fx, 0.8f);  // when due, it goes back to its pool
//
// Going back (a destruction of a taken copy coming due at the end of a
// frame): what destruction does to it happens (routines and delayed calls
// end, OnDisable, then OnDestroy, in the same order), it leaves physics, the
// tick lists and the draw walk, and stays in its scene switched off. Every id
// and Ref that knew its objects and components reads as gone from then on,
// as after a destruction. A copy whose make-up no longer matches its
// template (an object or component added, destroyed or moved), that changed
// scenes, or that a transform feed still watches, is destroyed instead.
//
// Coming out: every object takes the name, tag, layer, switch and local pose
// the template gives it, the root the pose and parent asked for; each
// component the field values a new one would have (its type's defaults, then
// the template's and its overrides', references resolved inside the copy).
// A type that says how to rewind its own running state (KeepOnReuse) is
// kept; a component of any other type is replaced by a new one from its type,
// so nothing of its last use can linger. Then OnCreate, OnEnable and OnStart
// come as for a new copy, in the same order, and the copy's objects take the
// place in the scene's order and the creation serials a copy made now would
// get: tick order, finding order and the physics world's pair order are the
// same as with a copy built afresh.
//
// Parked copies go with their scene. Copies in the scene kept across loads,
// or made where no scene is loaded, are spawned and destroyed as usual.
// Main thread only, like the rest of the engine.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"

namespace engine {

class ObjectPools : public EngineSubsystem, public ObjectRecycler {
 public:
  ~ObjectPools() override;

  // A copy of `tmpl` at a world pose under `parent` (or at the top level of
  // the active scene): a parked one when its pool has one, else a new one.
  // Null for a null template; a template that cannot be spawned throws as
  // Engine::Spawn does.
  static GameObject* Take(const std::shared_ptr<const ObjectTemplate>& tmpl, glm::vec3 position, glm::quat rotation,
                          Transform* parent = nullptr);
  // At the template's own pose under `parent` (a piece of UI under its panel).
  static GameObject* Take(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent);

  bool Reclaim(GameObject& root) override;

  struct Counts {
    std::uint64_t built = 0;     // copies made from their template
    std::uint64_t reused = 0;    // parked copies handed out again
    std::uint64_t parked = 0;    // copies taken back instead of destroyed
    std::uint64_t refused = 0;   // taken copies destroyed after all (changed make-up, other scene)
  };
  const Counts& counts() const { return counts_; }
  std::size_t ParkedCount() const;

  // Off: Take spawns and destruction destroys, as without pools (a test
  // holds a race with pools against one without). Process-wide.
  static void SetEnabled(bool enabled);
  static bool Enabled();

 private:
  // The template's objects in the order the builder makes them: parent,
  // children and component types of each.
  struct Shape;
  static std::shared_ptr<const Shape> ShapeOf(const ObjectTemplate& tmpl);
  struct Bucket {
    std::shared_ptr<const ObjectTemplate> tmpl;  // keeps the key's address taken
    std::shared_ptr<const Shape> shape;
    std::vector<std::vector<ObjectId>> parked;   // each copy's objects, in build order
  };
  using BucketKey = std::pair<int, const ObjectTemplate*>;
  struct Taken {
    BucketKey bucket;
    std::vector<ObjectId> objects;
  };
  class Restorer;  // sets a parked copy back to its template

  // What only the engine's own classes may touch, for the restorer.
  static void Unborn(Component& c, bool enabled);
  // Component k of `o` as a new one would be before the template's `fields` are read.
  static Component& Renewed(Engine& e, GameObject& o, std::size_t k, bool enabled, const Json& fields);
  static void SetActiveSelf(GameObject& o, bool active) { o.activeSelf_ = active; }
  static int SceneOf(const GameObject& o) { return o.sceneHandle_; }
  static void MoveToEnd(SceneData& scene, const std::vector<GameObject*>& objects);

  struct Pose {
    const glm::vec3* position = nullptr;  // none: as the template has it
    const glm::quat* rotation = nullptr;
  };
  static GameObject* TakeAt(const std::shared_ptr<const ObjectTemplate>& tmpl, Pose pose, Transform* parent);
  GameObject* TakeHere(Engine& e, const std::shared_ptr<const ObjectTemplate>& tmpl, Pose pose, Transform* parent);
  GameObject* Reuse(Engine& e, Bucket& b, const std::vector<ObjectId>& ids, int scene, Pose pose, Transform* parent);
  void Track(GameObject& root, const BucketKey& key, const Shape& shape);
  // The copy's objects in build order when they still have the template's make-up.
  bool Matches(const std::vector<ObjectId>& ids, const Shape& shape, std::vector<GameObject*>& out) const;
  void DropGone();

  Engine* engine_ = nullptr;
  std::map<BucketKey, Bucket> buckets_;
  std::unordered_map<std::uint64_t, Taken> taken_;  // by the root's id
  std::uint64_t takes_ = 0;
  Counts counts_;
};

// Component types whose components stay with a pooled copy between uses.
// Their registered fields are set back by the pool; `rewind` puts back
// whatever else a use changed (buffers, clocks, random streams), so that
// the component is then as its type's constructor and the template left it.
void KeepOnReuse(std::type_index type, std::function<void(Component&)> rewind);
bool KeptOnReuse(std::type_index type);
template <class T>
bool KeepOnReuse() {
  KeepOnReuse(typeid(T), nullptr);
  return true;
}
template <class T, class F>
bool KeepOnReuse(F rewind) {
  KeepOnReuse(typeid(T), [rewind](Component& c) { rewind(static_cast<T&>(c)); });
  return true;
}

}  // namespace engine

// Beside RACER_REGISTER_COMPONENT: RACER_KEEP_ON_REUSE(Type) for a type
// whose state is all in its registered fields, RACER_KEEP_ON_REUSE(Type,
// [](Type& t) { ... }) with what else to rewind.
#define RACER_KEEP_ON_REUSE(Type, ...) \
  static const bool racer_keep_on_reuse_##Type = ::engine::KeepOnReuse<Type>(__VA_ARGS__)
