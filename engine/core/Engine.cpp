#include "engine/core/Engine.h"

#include <cmath>
#include <algorithm>
#include <cassert>
#include <chrono>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

struct Engine::RoutineEntry {
  RoutineHandle id = 0;
  ObjectId host;
  Sequence seq;
  Yield wait;
  float elapsed = 0;
  long long startFrame = -1;  // frame in which it was started outside a physics step
  long long startStep = -1;   // physics step during which it was started
  bool dead = false;
  bool running = false;
};

namespace {
Engine* g_current = nullptr;

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void CollectSubtree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

Engine::Engine() : previous_(g_current) {
  static std::uint64_t nextId = 1;
  id_ = nextId++;
  g_current = this;
}

Engine::~Engine() {
  // Unload everything while this engine is still current, so OnDestroy hooks
  // see a working engine.
  Engine* saved = g_current;
  g_current = this;
  shuttingDown_ = true;
  while (!scenes_.empty()) UnloadScene(Scene(scenes_.back()->handle));
  if (persistent_) UnloadScene(Scene(persistent_->handle));
  routines_.clear();
  // Last made, first gone: a subsystem may lean on one made before it.
  std::vector<EngineSubsystem*> order;
  order.swap(subsystemOrder_);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const EngineSubsystem& subsystem = **it;
    subsystems_.erase(typeid(subsystem));
  }
  subsystems_.clear();
  g_current = (saved == this) ? previous_ : saved;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// ---- loop --------------------------------------------------------------------

void Engine::Frame() {
  if (fixedFrameTime_) return Frame(*fixedFrameTime_);
  const double now = WallSeconds();
  if (lastWall_ < 0) {
    lastWall_ = now;
    return Frame(time_.fixedDeltaTime);
  }
  // Whole ticks of 1/8000 s, the rest carried into the next frame: game
  // time keeps to the wall clock, and a recorded race keeps each frame's
  // time in a byte or two instead of a float's four.
  constexpr double kTicksPerSecond = 8000.0;
  wallCarry_ += now - lastWall_;
  lastWall_ = now;
  const double ticks = std::floor(wallCarry_ * kTicksPerSecond);
  wallCarry_ = std::clamp(wallCarry_ - ticks / kTicksPerSecond, 0.0, 1.0 / kTicksPerSecond);
  Frame(static_cast<float>(ticks / kTicksPerSecond));
}

void Engine::Frame(float unscaledSeconds) {
  Engine* saved = g_current;
  g_current = this;
  float dt = std::clamp(unscaledSeconds, 0.0f, time_.maxFrameTime);
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  ProcessSceneLoads();
  ForEachSubsystem([&](EngineSubsystem& s) { s.BeginFrame(); });

  accumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  int steps = 0;
  while (accumulator_ + 1e-7 >= step && steps < time_.maxStepsPerFrame) {
    PhysicsStep();
    accumulator_ -= step;
    ++steps;
  }
  if (steps == time_.maxStepsPerFrame) accumulator_ = std::min(accumulator_, step);  // drop the backlog
  if (accumulator_ < 0) accumulator_ = 0;
  const float blend = static_cast<float>(std::clamp(accumulator_ / step, 0.0, 1.0));
  ForEachSubsystem([&](EngineSubsystem& s) { s.StepsDone(blend); });

  RunPendingStarts();
  ForEachTicking(kFrameHook, [](Component& c) { c.OnFrame(); });
  TickRoutines(false);
  TickTimedActions();
  ForEachTicking(kLateFrameHook, [](Component& c) { c.OnLateFrame(); });
  // A frame that ends with a scene load queued would show a scene half
  // built (the main scene reloaded but its level not yet in: the race's
  // HUD on the bare sky): the last picture stays up instead, for a few
  // frames at most, so a scene that asks for a load every frame still draws.
  constexpr int kMaxUndrawnFrames = 3;
  if (HasPendingSceneLoads() && undrawnFrames_ < kMaxUndrawnFrames) {
    ++undrawnFrames_;
  } else {
    undrawnFrames_ = 0;
    ForEachSubsystem([&](EngineSubsystem& s) { s.Render(); });
  }
  FlushDestruction();
  CompactRoutines();
  ForEachSubsystem([&](EngineSubsystem& s) { s.EndFrame(); });
  Input::EndFrame();
  g_current = saved;
}

void Engine::SetClock(const LoopClock& clock) {
  time_.time = clock.time;
  time_.fixedTime = clock.fixedTime;
  accumulator_ = clock.accumulator;
  time_.deltaTime = clock.deltaTime;
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

void Engine::RunFor(float seconds) {
  float frame = fixedFrameTime_.value_or(time_.fixedDeltaTime);
  double end = time_.unscaledTime + seconds - 1e-6;
  while (time_.unscaledTime < end) Frame(frame);
}

void Engine::PhysicsStep() {
  float savedDelta = time_.deltaTime;
  time_.inPhysicsStep = true;
  time_.deltaTime = time_.fixedDeltaTime;
  RunPendingStarts();
  ForEachTicking(kPhysicsHook, [](Component& c) { c.OnPhysicsStep(); });
  ForEachSubsystem([&](EngineSubsystem& s) { s.PhysicsStep(time_.fixedDeltaTime); });
  time_.fixedTime += time_.fixedDeltaTime;
  TickRoutines(true);
  ++time_.physicsStepCount;
  time_.inPhysicsStep = false;
  time_.deltaTime = savedDelta;
}

const std::vector<ObjectId>& Engine::TickList(Hook hook) {
  std::vector<ObjectId>& list = tickList_[hook];
  if (tickVersion_[hook] == structureVersion_) return list;
  const auto bit = static_cast<std::uint16_t>(1u << hook);
  list.clear();
  ForEachScene([&](SceneData& scene) {
    for (auto& o : scene.objects) {
      if (!o->ActiveInHierarchy()) continue;
      const auto& comps = o->Components();
      for (std::size_t k = 1; k < comps.size(); ++k)  // 0 is the transform
        if (!(comps[k]->silentHooks_ & bit)) list.push_back(comps[k]->Id());
    }
  });
  tickVersion_[hook] = structureVersion_;
  return list;
}

void Engine::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  // What waits on an inactive object or a disabled component only needs
  // another look once something was added, enabled or (de)activated.
  if (pendingStart_.size() == idlePending_ && structureVersion_ == idleVersion_) return;
  std::vector<ObjectId> batch;
  batch.swap(pendingStart_);
  for (ObjectId id : batch) {
    auto* c = static_cast<Component*>(Object::Lookup(id));
    if (!c || c->started_) continue;
    if (!c->IsActiveAndEnabled() || c->IsDestroyPending()) {
      pendingStart_.push_back(id);  // starts when it becomes active
      continue;
    }
    c->started_ = true;
    c->OnStart();
  }
  idlePending_ = pendingStart_.size();
  idleVersion_ = structureVersion_;
}

// ---- objects -------------------------------------------------------------------

namespace {
// Counts a destruction while it runs, however it ends.
struct DestructionUnderWay {
  explicit DestructionUnderWay(int& depth) : depth(depth) { ++depth; }
  ~DestructionUnderWay() { --depth; }
  int& depth;
};
}  // namespace

void Engine::FindsChanged(const Component& c) const {
  for (auto& caches : findCache_)
    for (auto& [type, cache] : caches)
      if (cache.valid && cache.holds(c)) cache.valid = false;
}

void Engine::FindsChanged(const GameObject& o, bool subtree) const {
  for (const auto& c : o.Components()) FindsChanged(*c);
  if (subtree)
    for (const Transform* child : o.transform().children()) FindsChanged(child->gameObject(), true);
}

GameObject* Engine::NewObject(std::string name, SceneData& scene) {
  MarkStructureChanged();
  auto o = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = o.get();
  raw->name_ = std::move(name);
  raw->sceneHandle_ = scene.handle;
  auto t = std::make_unique<Transform>();
  t->owner_ = raw;
  t->created_ = t->started_ = true;
  raw->transform_ = t.get();
  raw->components_.push_back(std::move(t));
  scene.objects.push_back(std::move(o));
  FindsChanged(*raw, false);
  return raw;
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  if (parent) {
    SceneData* s = FindSceneData(parent->gameObject().sceneHandle_);
    assert(s && "parent is in no loaded scene");
    GameObject* o = NewObject(std::move(name), *s);
    o->transform().SetParent(parent, false);
    return o;
  }
  SceneData* s = FindSceneData(activeScene_);
  if (!s) {
    // Code that creates objects before any scene exists gets an untitled one.
    Scene created = CreateScene("Untitled");
    s = FindSceneData(created.handle());
  }
  return NewObject(std::move(name), *s);
}

void Engine::ComponentAdded(Component& c) {
  MarkStructureChanged();
  FindsChanged(c);
  GameObject& o = c.gameObject();
  if (batchDepth_ > 0) {
    batchObjects_.push_back(o.Id());
    return;
  }
  if (!o.ActiveInHierarchy()) return;
  c.created_ = true;
  c.OnCreate();
  if (c.enabled_ && !c.enabledCalled_ && o.ActiveInHierarchy() && IsAlive(&c)) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
  if (IsAlive(&c) && !c.started_) pendingStart_.push_back(c.Id());
}

void Engine::BeginCreationBatch() { ++batchDepth_; }

void Engine::AbandonCreationBatch() {
  batchObjects_.clear();
  if (batchDepth_ > 0) --batchDepth_;
}

void Engine::EndCreationBatch() {
  assert(batchDepth_ > 0 && "EndCreationBatch without Begin");
  if (--batchDepth_ > 0) return;
  std::vector<ObjectId> ids;
  ids.swap(batchObjects_);
  std::vector<GameObject*> objects;
  for (ObjectId id : ids) {
    auto* o = static_cast<GameObject*>(Object::Lookup(id));
    if (o && std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
  }
  Activate(objects);
}

void Engine::Activate(std::vector<GameObject*>& objects) {
  std::vector<ObjectId> ids;
  ids.reserve(objects.size());
  for (GameObject* o : objects) ids.push_back(o->Id());
  auto each = [&](auto&& f) {
    for (ObjectId id : ids) {
      auto* o = static_cast<GameObject*>(Object::Lookup(id));
      if (!o || !o->ActiveInHierarchy()) continue;
      for (std::size_t k = 1; k < o->Components().size(); ++k) f(*o->Components()[k]);
    }
  };
  each([](Component& c) {
    if (c.created_) return;
    c.created_ = true;
    c.OnCreate();
  });
  each([&](Component& c) {
    if (!c.created_ || !c.enabled_ || c.enabledCalled_ || !c.gameObject().ActiveInHierarchy()) return;
    c.enabledCalled_ = true;
    c.OnEnable();
  });
  each([&](Component& c) {
    if (c.created_ && !c.started_ && std::find(pendingStart_.begin(), pendingStart_.end(), c.Id()) == pendingStart_.end())
      pendingStart_.push_back(c.Id());
  });
}

void Engine::ActiveChanged(GameObject& o, bool wasActive) {
  MarkStructureChanged();
  FindsChanged(o, true);
  std::vector<GameObject*> subtree;
  CollectSubtree(o, subtree);
  if (wasActive) {
    for (GameObject* g : subtree) Deactivate(*g);
    return;
  }
  if (batchDepth_ > 0) {
    for (GameObject* g : subtree) batchObjects_.push_back(g->Id());
    return;
  }
  Activate(subtree);
}

void Engine::Deactivate(GameObject& o) {
  for (std::size_t k = 1; k < o.Components().size(); ++k) {
    Component& c = *o.Components()[k];
    StopRoutinesOf(c);
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      c.OnDisable();
    }
  }
}

void Engine::EnabledChanged(Component& c) {
  if (!c.created_ || !c.gameObject().ActiveInHierarchy()) return;
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.OnEnable();
    if (!c.started_) pendingStart_.push_back(c.Id());
  } else if (!c.enabled_ && c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

void Engine::Destroy(GameObject* object, float delay) {
  if (!IsAlive(object)) return;
  if (delay > 0) {
    timed_.push_back({object->Id(), {}, delay});
    return;
  }
  object->destroyPending_ = true;
  pendingDestroy_.push_back(object->Id());
}

void Engine::Destroy(Component* component, float delay) {
  if (!IsAlive(component)) return;
  assert(dynamic_cast<Transform*>(component) == nullptr && "a transform goes with its object");
  if (delay > 0) {
    timed_.push_back({component->Id(), {}, delay});
    return;
  }
  component->destroyPending_ = true;
  pendingDestroy_.push_back(component->Id());
}

void Engine::FlushDestruction() {
  while (!pendingDestroy_.empty()) {
    std::vector<ObjectId> batch;
    batch.swap(pendingDestroy_);
    for (ObjectId id : batch) {
      Object* obj = Object::Lookup(id);
      if (!obj) continue;
      if (auto* o = dynamic_cast<GameObject*>(obj)) DestroyNow(*o);
      else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(*c);
    }
  }
}

void Engine::DestroyComponentNow(Component& c) {
  MarkStructureChanged();
  FindsChanged(c);
  DestructionUnderWay guard(destroying_);
  StopRoutinesOf(c);
  CancelInvokes(c);
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  if (c.created_) c.OnDestroy();
  auto& comps = c.gameObject().components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
  if (it != comps.end()) comps.erase(it);
  MarkStructureChanged();
}

void Engine::DestroyNow(GameObject& root) {
  MarkStructureChanged();
  FindsChanged(root, true);
  DestructionUnderWay guard(destroying_);
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  for (GameObject* g : subtree) g->destroyPending_ = true;
  for (GameObject* g : subtree) {
    for (std::size_t k = 1; k < g->Components().size(); ++k) {
      Component& c = *g->Components()[k];
      StopRoutinesOf(c);
      CancelInvokes(c);
      if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
      }
    }
  }
  for (GameObject* g : subtree)
    for (std::size_t k = 1; k < g->Components().size(); ++k) {
      Component& c = *g->Components()[k];
      if (c.created_) {
        c.created_ = false;  // OnDestroy once
        c.OnDestroy();
      }
    }
  ObjectId rootId = root.Id();
  if (!Object::Lookup(rootId)) return;
  root.transform().SetParent(nullptr, false);
  SceneData* scene = FindSceneData(root.sceneHandle_);
  if (!scene) return;
  // Take ownership out of the scene first: destructors may not see half a list.
  std::vector<std::unique_ptr<GameObject>> doomed;
  auto& objs = scene->objects;
  // Looked up in order, not searched: a scene's unload destroys each root in
  // turn, and a search of the subtree for every object of the scene made it
  // quadratic in the scene's size.
  std::sort(subtree.begin(), subtree.end());
  for (auto& p : objs)
    if (p && std::binary_search(subtree.begin(), subtree.end(), p.get())) doomed.push_back(std::move(p));
  std::erase_if(objs, [](auto& p) { return !p; });
  // Children first, so no transform outlives the parent it points at.
  std::reverse(doomed.begin(), doomed.end());
  doomed.clear();
  MarkStructureChanged();
}

GameObject* Engine::FindObjectByName(std::string_view name) const {
  GameObject* found = nullptr;
  ForEachScene([&](SceneData& s) {
    for (auto& o : s.objects)
      if (!found && o->Name() == name && o->ActiveInHierarchy()) found = o.get();
  });
  return found;
}

// ---- scenes ------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, std::function<void(Scene)> build) {
  auto it = std::find_if(buildList_.begin(), buildList_.end(), [&](auto& e) { return e.name == name; });
  if (it == buildList_.end()) buildList_.push_back({name, name});
  registeredBuilders_[name] = std::move(build);
}

void Engine::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].path == nameOrPath || buildList_[i].name == nameOrPath) {
      pendingLoads_.push_back({static_cast<int>(i), mode});
      return;
    }
  Log::Errorf("Scene '{}' couldn't be loaded: it is not in the build list", nameOrPath);
}

void Engine::LoadScene(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Errorf("Scene with build index {} couldn't be loaded: the build list has {} scenes", buildIndex,
                buildList_.size());
    return;
  }
  pendingLoads_.push_back({buildIndex, mode});
}

void Engine::ProcessSceneLoads() {
  while (!pendingLoads_.empty()) {
    auto [index, mode] = pendingLoads_.front();
    pendingLoads_.erase(pendingLoads_.begin());
    LoadNow(index, mode);
  }
}

void Engine::LoadNow(int buildIndex, LoadSceneMode mode) {
  const BuildEntry entry = buildList_.at(static_cast<std::size_t>(buildIndex));
  SceneSource source;
  if (auto it = registeredBuilders_.find(entry.name); it != registeredBuilders_.end()) source.build = it->second;
  else if (resolver_) source = resolver_(entry);
  if (!source.build && !source.objects) {
    Log::Errorf("Scene '{}' has no content to load", entry.name);
    return;
  }
  if (mode == LoadSceneMode::Single) {
    FlushDestruction();
    while (!scenes_.empty()) UnloadScene(Scene(scenes_.back()->handle));
    // What was pending for the objects just unloaded goes with them; the
    // persistent scene's delayed calls and destructions still run.
    std::erase_if(pendingDestroy_, [](ObjectId id) { return !Object::Lookup(id); });
    std::erase_if(timed_, [](const TimedAction& t) { return !Object::Lookup(t.target); });
  }
  sceneLoading.Invoke(entry, mode);
  Scene scene = CreateScene(entry.name);
  SceneData* data = FindSceneData(scene.handle());
  data->path = entry.path;
  data->buildIndex = buildIndex;
  if (mode == LoadSceneMode::Single || !FindSceneData(activeScene_)) activeScene_ = scene.handle();
  {
    CreationBatch batch(*this);
    int savedActive = activeScene_;
    activeScene_ = scene.handle();  // top-level objects made while building go into this scene
    if (source.objects) SpawnScene(*source.objects, scene);
    if (source.build) source.build(scene);
    activeScene_ = FindSceneData(savedActive) ? savedActive : scene.handle();
  }
  sceneLoaded.Invoke(scene, mode);
}

Scene Engine::CreateScene(const std::string& name) {
  auto s = std::make_unique<SceneData>();
  s->handle = nextSceneHandle_++;
  s->name = name;
  s->path = name;
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) s->buildIndex = static_cast<int>(i);
  int h = s->handle;
  scenes_.push_back(std::move(s));
  if (!FindSceneData(activeScene_)) activeScene_ = h;
  return Scene(h);
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (Transform* up = root->transform().parent()) root = &up->gameObject();
  if (!persistent_) {
    persistent_ = std::make_unique<SceneData>();
    persistent_->handle = nextSceneHandle_++;
    persistent_->name = persistent_->path = "DontDestroyOnLoad";
  }
  SceneData* from = FindSceneData(root->sceneHandle_);
  if (!from || from == persistent_.get()) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(*root, subtree);
  FindsChanged(*root, true);  // its components move to the end of the scene order
  for (auto& p : from->objects)
    if (p && std::find(subtree.begin(), subtree.end(), p.get()) != subtree.end()) {
      p->sceneHandle_ = persistent_->handle;
      persistent_->objects.push_back(std::move(p));
    }
  std::erase_if(from->objects, [](auto& p) { return !p; });
  MarkStructureChanged();
}

void Engine::UnloadScene(Scene scene) {
  SceneData* s = FindSceneData(scene.handle());
  if (!s) return;
  std::vector<GameObject*> roots;
  for (auto& o : s->objects)
    if (!o->transform().parent()) roots.push_back(o.get());
  std::vector<ObjectId> ids;
  for (GameObject* r : roots) ids.push_back(r->Id());
  for (ObjectId id : ids)
    if (auto* o = static_cast<GameObject*>(Object::Lookup(id))) DestroyNow(*o);
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p->handle == scene.handle(); });
  if (it != scenes_.end()) scenes_.erase(it);
  if (persistent_ && persistent_->handle == scene.handle()) persistent_.reset();
  if (activeScene_ == scene.handle()) activeScene_ = scenes_.empty() ? 0 : scenes_.front()->handle;
}

bool Engine::SetActiveScene(Scene scene) {
  if (!FindSceneData(scene.handle()) || scene == PersistentScene()) return false;
  activeScene_ = scene.handle();
  return true;
}

Scene Engine::GetSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name == name || s->path == name) return Scene(s->handle);
  return Scene();
}

const SceneData* Engine::FindSceneData(int handle) const {
  for (auto& s : scenes_)
    if (s->handle == handle) return s.get();
  if (persistent_ && persistent_->handle == handle) return persistent_.get();
  return nullptr;
}
SceneData* Engine::FindSceneData(int handle) {
  return const_cast<SceneData*>(static_cast<const Engine*>(this)->FindSceneData(handle));
}

// ---- routines ----------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component& host, Sequence sequence) {
  if (!IsAlive(&host)) return 0;
  if (!host.gameObject().ActiveInHierarchy()) {
    Log::Warningf("Routine couldn't be started: '{}' is inactive", host.gameObject().Name());
    return 0;
  }
  auto r = std::make_unique<RoutineEntry>();
  r->id = ++nextRoutine_;
  r->host = host.Id();
  r->seq = std::move(sequence);
  if (time_.inPhysicsStep) r->startStep = time_.physicsStepCount;
  else r->startFrame = time_.frameCount;
  RoutineEntry& ref = *r;
  routines_.push_back(std::move(r));
  Advance(ref);
  return ref.dead ? 0 : ref.id;  // ended (or stopped) in its first advance: no handle
}

void Engine::Advance(RoutineEntry& r) {
  r.running = true;
  bool more = false;
  try {
    more = r.seq.MoveNext();
  } catch (...) {
    r.running = false;
    r.dead = true;
    throw;
  }
  r.running = false;
  if (!more) r.dead = true;
  if (r.dead) return;
  r.wait = r.seq.Current();
  r.elapsed = 0;
}

Engine::RoutineEntry* Engine::FindRoutine(RoutineHandle handle) const {
  // Handles grow with every start and the list keeps start order.
  auto it = std::lower_bound(routines_.begin(), routines_.end(), handle,
                             [](const std::unique_ptr<RoutineEntry>& r, RoutineHandle h) { return r->id < h; });
  return (it != routines_.end() && (*it)->id == handle) ? it->get() : nullptr;
}

void Engine::StopRoutine(RoutineHandle handle) {
  if (RoutineEntry* r = FindRoutine(handle)) r->dead = true;
}

void Engine::StopRoutinesOf(const Component& host) {
  ObjectId id = host.Id();
  for (auto& r : routines_)
    if (r->host == id) r->dead = true;
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
  const RoutineEntry* r = FindRoutine(handle);
  return r && !r->dead;
}

std::size_t Engine::RunningRoutineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->dead; }));
}

void Engine::TickRoutines(bool physicsPhase) {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* r = routines_[i].get();
    if (r->dead || r->running) continue;
    auto* host = static_cast<Component*>(Object::Lookup(r->host));
    if (!host || !host->gameObject().ActiveInHierarchy()) {
      r->dead = true;
      continue;
    }
    bool ready = false;
    if (physicsPhase) {
      // A routine started during this step waits for the next one.
      ready = std::holds_alternative<WaitPhysicsStep>(r->wait) && r->startStep != time_.physicsStepCount;
    } else if (r->startFrame != time_.frameCount) {
      std::visit(
          [&](auto& w) {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, WaitNextFrame>) {
              ready = true;
            } else if constexpr (std::is_same_v<W, WaitSeconds>) {
              r->elapsed += w.unscaled ? time_.unscaledDeltaTime : time_.deltaTime;
              ready = r->elapsed >= w.seconds;
            } else if constexpr (std::is_same_v<W, WaitUntil>) {
              ready = !w.done || w.done();
            } else if constexpr (std::is_same_v<W, std::shared_ptr<WaitCondition>>) {
              ready = !w || !w->KeepWaiting();
            }
          },
          r->wait);
    }
    if (ready) Advance(*routines_[i]);
  }
}

void Engine::CompactRoutines() {
  std::erase_if(routines_, [](auto& r) { return r->dead && !r->running; });
}

void Engine::Invoke(Component& target, const std::string& method, float delay) {
  timed_.push_back({target.Id(), method, delay});
}

void Engine::CancelInvokes(const Component& target) {
  ObjectId id = target.Id();
  std::erase_if(timed_, [&](const TimedAction& a) { return a.target == id && !a.method.empty(); });
}

void Engine::TickTimedActions() {
  if (timed_.empty()) return;
  std::vector<TimedAction> due;
  for (auto& a : timed_) {
    a.remaining -= time_.deltaTime;
    if (a.remaining <= 0) due.push_back(a);
  }
  std::erase_if(timed_, [](const TimedAction& a) { return a.remaining <= 0; });
  for (auto& a : due) {
    Object* obj = Object::Lookup(a.target);
    if (!obj) continue;
    if (a.method.empty()) {
      if (auto* o = dynamic_cast<GameObject*>(obj)) Destroy(o);
      else if (auto* c = dynamic_cast<Component*>(obj)) Destroy(c);
      continue;
    }
    auto* c = static_cast<Component*>(obj);
    const ComponentType* type = c->Type();
    const MethodInfo* m = type ? type->FindMethod(a.method) : nullptr;
    if (!m) {
      Log::Errorf("Invoke: {} has no method named '{}'", c->TypeName(), a.method);
      continue;
    }
    m->call(*c, nullptr);
  }
}

// ---- Time and Scene helpers ------------------------------------------------------

float Time::DeltaTime() { return Engine::Current().time().deltaTime; }
float Time::UnscaledDeltaTime() {
  auto& t = Engine::Current().time();
  return t.inPhysicsStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
float Time::FixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
float Time::GameTime() {
  auto& t = Engine::Current().time();
  return static_cast<float>(t.inPhysicsStep ? t.fixedTime : t.time);
}
float Time::UnscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
float Time::TimeScale() { return Engine::Current().time().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().time().timeScale = std::max(0.0f, scale); }
long long Time::FrameCount() { return Engine::Current().time().frameCount; }

bool Scene::IsValid() const { return handle_ != 0 && Engine::CurrentOrNull() && Engine::Current().FindSceneData(handle_); }
std::string Scene::name() const {
  auto* s = Engine::Current().FindSceneData(handle_);
  return s ? s->name : std::string();
}
std::string Scene::path() const {
  auto* s = Engine::Current().FindSceneData(handle_);
  return s ? s->path : std::string();
}
int Scene::buildIndex() const {
  auto* s = Engine::Current().FindSceneData(handle_);
  return s ? s->buildIndex : -1;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  if (auto* s = Engine::Current().FindSceneData(handle_))
    for (auto& o : s->objects)
      if (!o->transform().parent()) roots.push_back(o.get());
  return roots;
}

}  // namespace engine
