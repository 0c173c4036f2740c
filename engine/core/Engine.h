#pragma once
// The engine: loaded scenes, the frame loop, time, frame routines, delayed
// calls and deferred destruction. One Engine is current at a time (the game,
// or a test); the static helpers (Time, Find...) go to it.
//
// One frame:
//   1. scene-loading point (queued loads run here, between frames)
//   2. as many fixed physics steps as the accumulated scaled time asks for,
//      each: OnStart for new components, OnPhysicsStep, subsystems' step
//      (physics simulation and contacts), routines waiting for the step
//   3. OnStart for new components, OnFrame
//   4. frame routines, delayed calls, timed destruction
//   5. OnLateFrame, then subsystems' render hook
//   6. end-of-frame destruction
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

namespace engine {

class ObjectTemplate;

// A part of the engine that hooks into the loop (physics, rendering).
class EngineSubsystem {
 public:
  virtual ~EngineSubsystem() = default;
  virtual void BeginFrame() {}           // after the scene-loading point, before physics (input, UI events)
  virtual void PhysicsStep(float dt) {}  // after every component's OnPhysicsStep
  // After the frame's physics steps, before OnFrame; `blend` is how far the
  // frame's time has gone into the next step, 0..1 (interpolation).
  virtual void StepsDone(float blend) {}
  virtual void Render() {}               // after OnLateFrame; not while a scene load is queued
  virtual void EndFrame() {}             // after end-of-frame destruction
};

// Takes objects that are about to be destroyed and keeps them for another
// use (engine/core/ObjectPool.h); what it turns down is destroyed as usual.
class ObjectRecycler {
 public:
  virtual ~ObjectRecycler() = default;
  virtual bool Reclaim(GameObject& root) = 0;
};

// How a scene's objects come to be: a template of objects (from content) or
// a function that builds them (tests, generated scenes).
struct SceneSource {
  std::shared_ptr<const ObjectTemplate> objects;
  std::function<void(Scene)> build;
};
using SceneResolver = std::function<SceneSource(const BuildEntry& entry)>;

struct SceneData {
  int handle = 0;
  std::string name, path;
  int buildIndex = -1;
  // Every object, roots and children, in the order they joined the scene.
  // While the scene unloads, the places of objects already gone stay empty.
  std::vector<std::unique_ptr<GameObject>> objects;
  bool unloading = false;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();
  // Unique per engine made in this process (engines in tests can share an address).
  std::uint64_t Id() const { return id_; }
  // True while the engine unloads everything on its way out: OnDestroy hooks
  // can tell the end of the game from a scene load, and skip what matters
  // only to a game that goes on.
  bool IsShuttingDown() const { return shuttingDown_; }

  // ---- time and loop ------------------------------------------------------
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  // Headless runs and tests use a fixed frame time; otherwise wall time.
  void SetFixedFrameTime(std::optional<float> seconds) { fixedFrameTime_ = seconds; }
  std::optional<float> FixedFrameTime() const { return fixedFrameTime_; }
  void Frame();                      // one frame, fixed or measured frame time
  void Frame(float unscaledSeconds); // one frame of the given length
  void RunFrames(int count);
  // Frames until `seconds` of unscaled time have passed (fixed frame time).
  void RunFor(float seconds);

  // ---- objects ------------------------------------------------------------
  // A new object at the top of the active scene, or under `parent` (in its scene).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Destruction happens at the end of the frame, or after `delay` seconds of
  // scaled time. Destroying a component takes only that component.
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  // Carries out the pending end-of-frame destruction now (tests, unloads).
  void FlushDestruction();
  // Asked first about every object whose end-of-frame destruction comes due.
  void SetRecycler(ObjectRecycler* recycler) { recycler_ = recycler; }
  ObjectRecycler* Recycler() const { return recycler_; }

  // Objects created while a batch is open get OnCreate only when the
  // outermost batch closes, all of them before any OnEnable and OnStart.
  void BeginCreationBatch();
  void EndCreationBatch();
  class CreationBatch {
   public:
    explicit CreationBatch(Engine& e) : e_(e) { e_.BeginCreationBatch(); }
    ~CreationBatch() { e_.EndCreationBatch(); }
   private:
    Engine& e_;
  };

  // Copies of object templates. The copy's references to objects and
  // components inside the template point to the copy's own.
  GameObject* Spawn(const ObjectTemplate& tmpl, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);
  GameObject* Spawn(const ObjectTemplate& tmpl, Transform* parent = nullptr);

  // ---- finding ------------------------------------------------------------
  // In scene order, then object order, then component order. Results are
  // kept until objects or components come, go or change activation, so
  // asking every frame costs a lookup, not a walk over the scenes.
  template <class T> T* FindObjectOfType(bool includeInactive = false) const {
    const auto& found = Found<T>(includeInactive);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
  }
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    const auto& found = Found<T>(includeInactive);
    std::vector<T*> out;
    out.reserve(found.size());
    for (void* p : found) out.push_back(static_cast<T*>(p));
    return out;
  }
  // Objects or components came, went or changed activation.
  void MarkStructureChanged() { ++structureVersion_; }
  std::uint64_t StructureVersion() const { return structureVersion_; }
  // The finding results that may hold a component of `o` (with `subtree`, of
  // its descendants too) or `c` are worked out again at their next use: a
  // coin flying to the wallet does not make every search walk the level.
  void FindsChanged(const GameObject& o, bool subtree) const;
  void FindsChanged(const Component& c) const;
  GameObject* FindObjectByName(std::string_view name) const;

  // ---- scenes -------------------------------------------------------------
  void SetBuildList(std::vector<BuildEntry> entries) { buildList_ = std::move(entries); }
  const std::vector<BuildEntry>& BuildList() const { return buildList_; }
  // Appends `name` to the build list with a function that builds it.
  void RegisterScene(const std::string& name, std::function<void(Scene)> build);
  void SetSceneResolver(SceneResolver resolver) { resolver_ = std::move(resolver); }

  // Queues a load for the next scene-loading point. Unknown names are an
  // error line and load nothing.
  void LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
  void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Runs the queued loads now (the loop does this at the start of a frame).
  void ProcessSceneLoads();
  bool HasPendingSceneLoads() const { return !pendingLoads_.empty(); }

  Scene ActiveScene() const { return Scene(activeScene_); }
  bool SetActiveScene(Scene scene);
  int SceneCount() const { return static_cast<int>(scenes_.size()); }
  Scene GetSceneAt(int i) const { return Scene(scenes_.at(static_cast<std::size_t>(i))->handle); }
  Scene GetSceneByName(std::string_view name) const;
  Scene CreateScene(const std::string& name);  // empty, loaded, not in the build list
  void UnloadScene(Scene scene);               // destroys its objects now
  // Moves a root object and everything under it into the scene that single
  // loads leave alone, "DontDestroyOnLoad": what must live for the whole run
  // (the event manager, the ad manager) sits in a scene that is loaded
  // again. Given a child, its root moves. The scene is not counted by
  // SceneCount, never becomes the active scene and sends no scene-loaded
  // notification; finding, frames and routines see its objects as usual.
  void DontDestroyOnLoad(GameObject& object);
  Scene PersistentScene() const { return persistent_ ? Scene(persistent_->handle) : Scene(); }
  const SceneData* FindSceneData(int handle) const;
  SceneData* FindSceneData(int handle);

  // Raised after a scene's objects got OnCreate and OnEnable, before OnStart.
  Event<Scene, LoadSceneMode> sceneLoaded;
  // Raised at the scene-loading point just before a scene's objects are
  // made (the frame's time is set, its physics steps are still to come): a
  // recording begins here, and a replay puts the recorded clock back.
  Event<const BuildEntry&, LoadSceneMode> sceneLoading;

  // What the loop carries from frame to frame that decides when physics
  // steps fall and what the game time reads: a race played again from its
  // level's load starts from the clock it was recorded with.
  struct LoopClock {
    double time = 0;          // scaled game time
    double fixedTime = 0;     // game time of the last physics step
    double accumulator = 0;   // scaled time not yet stepped
    float deltaTime = 0;      // this frame's scaled time, still to be stepped
  };
  LoopClock Clock() const { return {time_.time, time_.fixedTime, accumulator_, time_.deltaTime}; }
  void SetClock(const LoopClock& clock);

  // ---- subsystems ---------------------------------------------------------
  // Frame code asks for its subsystem many times a frame (the renderer, the
  // audio, the physics world behind each query): each type has a slot of
  // its own, so a lookup is an index rather than a hash of the type.
  template <class T> T& Subsystem() {
    const std::size_t slot = SubsystemSlot<T>();
    if (slot < subsystemSlots_.size() && subsystemSlots_[slot]) return static_cast<T&>(*subsystemSlots_[slot]);
    auto p = std::make_unique<T>();  // may bring others into being first
    T& ref = *p;
    if (slot >= subsystemSlots_.size()) subsystemSlots_.resize(slot + 1, nullptr);
    subsystemSlots_[slot] = &ref;
    ownedSubsystems_.push_back({slot, std::move(p)});
    subsystemOrder_.push_back(&ref);
    return ref;
  }
  template <class T> T* FindSubsystem() const {
    const std::size_t slot = SubsystemSlot<T>();
    return slot < subsystemSlots_.size() ? static_cast<T*>(subsystemSlots_[slot]) : nullptr;
  }

  // ---- routines (see Component::StartRoutine) ------------------------------
  RoutineHandle StartRoutine(Component& host, Sequence sequence);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component& host);
  bool IsRoutineRunning(RoutineHandle handle) const;
  std::size_t RunningRoutineCount() const;
  void Invoke(Component& target, const std::string& method, float delay);
  void CancelInvokes(const Component& target);

  // Internal: component life cycle, called by GameObject.
  void ComponentAdded(Component& c);
  void ActiveChanged(GameObject& o, bool wasActive);
  void EnabledChanged(Component& c);
  void ActiveInHierarchyChanged(GameObject& o);
  bool InCreationBatch() const { return batchDepth_ > 0; }

 private:
  struct RoutineEntry;
  struct FindCache {
    bool valid = false;
    std::uint32_t asked = 0;                    // TypeIds of T
    bool (*holds)(const Component&) = nullptr;  // whether a component is a T
    std::vector<void*> items;  // T* for the T the entry is keyed by
  };
  // By the asked type's id; `findTypes_` lists the ids that have entries.
  template <class T> const std::vector<void*>& Found(bool includeInactive) const {
    const std::uint32_t asked = TypeIds::Of<T>();
    auto& caches = findCache_[includeInactive ? 1 : 0];
    if (asked >= caches.size()) caches.resize(asked + 1);
    FindCache& c = caches[asked];
    if (c.valid) return c.items;
    if (!c.holds) {
      c.asked = asked;
      c.holds = [](const Component& x) { return ComponentCast<T>(&x) != nullptr; };
      if (std::find(findTypes_.begin(), findTypes_.end(), asked) == findTypes_.end()) findTypes_.push_back(asked);
    }
    c.items.clear();
    std::vector<T*> out;
    ForEachScene([&](SceneData& s) {
      for (auto& o : s.objects) {
        if (!o || (!includeInactive && !o->ActiveInHierarchy())) continue;
        o->GetComponents<T>(out);
      }
    });
    for (T* t : out) c.items.push_back(t);
    // While objects are being destroyed their components are still listed:
    // a search from their OnDisable or OnDestroy is answered but not kept.
    c.valid = destroying_ == 0;
    return c.items;
  }
  struct TimedAction {
    ObjectId target;
    std::string method;  // empty: a destruction
    float remaining;
  };

  GameObject* NewObject(std::string name, SceneData& scene);
  // The loaded scenes in order, then the persistent one.
  template <class F> void ForEachScene(F&& f) const {
    for (auto& s : scenes_) f(*s);
    if (persistent_) f(*persistent_);
  }
  void Activate(std::vector<GameObject*>& objects);
  void RunPendingStarts();
  void QueueStart(Component& c);
  // Drops an open batch without creating its objects (failed spawns, checks).
  void AbandonCreationBatch();
  // Per hook, the components of active objects in scene order that may do
  // something in it. Adding, destroying, (de)activating or enabling a
  // component only notes it; the list takes the noted ones in or out when a
  // walk over it begins, so a walk sees the list as it stood at its start.
  // Entries are re-checked as they are walked, since a hook may deactivate
  // or disable others.
  enum Hook { kFrameHook = 0, kLateFrameHook = 1, kPhysicsHook = 2 };
  static constexpr int kHooks = 3;
  // Scene order, then the object's order in its scene, then the component's
  // in its object: counters given out as they join, so a newcomer's place is
  // found without a walk.
  struct TickKey {
    std::uint64_t object = 0;  // the scene's rank in the top bits
    std::uint64_t component = 0;
    friend auto operator<=>(const TickKey&, const TickKey&) = default;
  };
  struct TickEntry {
    TickKey key;
    ObjectId id;  // none once the component is gone
  };
  struct TickList {
    std::vector<TickEntry> entries;  // by key
    std::vector<ObjectId> noted;     // to be taken in or out at the next walk
    std::vector<TickKey> moved;      // entries whose component took a new key
    std::vector<TickEntry> joining;  // scratch of the next walk's newcomers
    std::size_t holes = 0;
  };
  TickKey KeyOf(const Component& c) const;
  static TickEntry* FindEntry(std::vector<TickEntry>& entries, const TickKey& key);
  // The component's membership in the tick lists is to be looked at again.
  void NoteTicking(Component& c, std::uint8_t hooks = (1u << kHooks) - 1);
  void NoteTicking(GameObject& o);
  // The component is about to go: its entries become holes.
  void ForgetTicking(Component& c);
  const std::vector<TickEntry>& Ticking(Hook hook);
  template <class F> void ForEachTicking(Hook hook, F&& f) {
    const std::vector<TickEntry>& list = Ticking(hook);
    const auto bit = static_cast<std::uint8_t>(1u << hook);
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto* c = static_cast<Component*>(Object::Lookup(list[i].id));
      if (!c || !c->Enabled() || !c->WasStarted() || c->IsDestroyPending() || !c->gameObject().ActiveInHierarchy())
        continue;
      unsigned long long before = Component::EmptyHookCalls();
      f(*c);
      if (Component::EmptyHookCalls() != before) {
        c->silentHooks_ |= bit;
        NoteTicking(*c, bit);
      }
    }
  }
  void PhysicsStep();
  // By index: a hook may bring a subsystem into being (the first use of a
  // service from a contact callback), which grows the list under the walk.
  template <class F> void ForEachSubsystem(F&& f) {
    for (std::size_t i = 0; i < subsystemOrder_.size(); ++i) f(*subsystemOrder_[i]);
  }
  void TickRoutines(bool physicsPhase);
  void TickTimedActions();
  void Advance(RoutineEntry& r);
  RoutineEntry* FindRoutine(RoutineHandle handle) const;
  void DestroyNow(GameObject& o);
  void DestroyComponentNow(Component& c);
  void Deactivate(GameObject& o);
  void LoadNow(int buildIndex, LoadSceneMode mode);
  void CompactRoutines();
  void SpawnScene(const ObjectTemplate& objects, Scene scene);
  GameObject* SpawnImpl(const ObjectTemplate& tmpl, Transform* parent, const glm::vec3* position,
                        const glm::quat* rotation);
  friend class ObjectTemplate;
  friend class ObjectPools;  // parks copies and hands them out again with this bookkeeping

  TimeState time_;
  std::optional<float> fixedFrameTime_;
  double accumulator_ = 0;
  int undrawnFrames_ = 0;  // frames in a row not drawn for a scene load queued
  double lastWall_ = -1;
  double wallCarry_ = 0;  // wall time not yet given to a frame

  std::vector<std::unique_ptr<SceneData>> scenes_;
  std::unique_ptr<SceneData> persistent_;  // DontDestroyOnLoad; made on first use
  std::uint64_t structureVersion_ = 0;
  TickList ticks_[kHooks];
  std::uint64_t nextOrder_ = 0;  // objects joining scenes, components joining objects
  mutable std::vector<FindCache> findCache_[2];
  mutable std::vector<std::uint32_t> findTypes_;
  int destroying_ = 0;  // depth of destructions under way
  bool shuttingDown_ = false;
  int activeScene_ = 0;
  int nextSceneHandle_ = 1;
  std::vector<BuildEntry> buildList_;
  std::unordered_map<std::string, std::function<void(Scene)>> registeredBuilders_;
  SceneResolver resolver_;
  std::vector<std::pair<int, LoadSceneMode>> pendingLoads_;

  int batchDepth_ = 0;
  std::uint64_t batchCount_ = 0;
  std::vector<ObjectId> batchObjects_;
  std::vector<ObjectId> pendingStart_;
  std::size_t idlePending_ = 0;  // pendingStart_ after a pass that started nothing more
  std::uint64_t idleVersion_ = ~0ull;
  std::vector<ObjectId> pendingDestroy_;
  std::vector<TimedAction> timed_;
  ObjectRecycler* recycler_ = nullptr;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  RoutineHandle nextRoutine_ = 0;

  static std::size_t NextSubsystemSlot();
  template <class T> static std::size_t SubsystemSlot() {
    static const std::size_t slot = NextSubsystemSlot();
    return slot;
  }
  struct OwnedSubsystem {
    std::size_t slot;
    std::unique_ptr<EngineSubsystem> subsystem;
  };
  std::vector<OwnedSubsystem> ownedSubsystems_;  // in the order made
  std::vector<EngineSubsystem*> subsystemSlots_;  // by SubsystemSlot<T>
  std::vector<EngineSubsystem*> subsystemOrder_;
  Engine* previous_ = nullptr;
  std::uint64_t id_ = 0;
};

// Shorthands for the current engine.
template <class T> T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectsOfType<T>(includeInactive);
}
inline void Destroy(GameObject* o, float delay = 0) { Engine::Current().Destroy(o, delay); }
inline void Destroy(Component* c, float delay = 0) { Engine::Current().Destroy(c, delay); }

}  // namespace engine
