#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace engine {

void Engine::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  // What waits on an inactive object or a disabled component only needs
  // another look once something was added, enabled or (de)activated.
  if (pendingStart_.size() == idlePending_ && structureVersion_ == idleVersion_) return;
  std::vector<ObjectId> batch;
  batch.swap(pendingStart_);
  // Out of the list, all of them, before any starts: what an OnStart
  // activates is queued again if it is not in the list as it is now.
  for (ObjectId id : batch)
    if (auto* c = static_cast<Component*>(Object::Lookup(id))) --c->startQueued_;
  for (ObjectId id : batch) {
    auto* c = static_cast<Component*>(Object::Lookup(id));
    if (!c || c->started_) continue;
    if (!c->IsActiveAndEnabled() || c->IsDestroyPending()) {
      QueueStart(*c);  // starts when it becomes active
      continue;
    }
    c->started_ = true;
    c->OnStart();
  }
  idlePending_ = pendingStart_.size();
  idleVersion_ = structureVersion_;
}

void Engine::QueueStart(Component& c) {
  ++c.startQueued_;
  pendingStart_.push_back(c.Id());
}

namespace {
// Counts a destruction while it runs, however it ends.
struct DestructionUnderWay {
  explicit DestructionUnderWay(int& depth) : depth(depth) { ++depth; }
  ~DestructionUnderWay() { --depth; }
  int& depth;
};
}  // namespace

GameObject* Engine::NewObject(std::string name, SceneData& scene) {
  MarkStructureChanged();
  auto o = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = o.get();
  raw->name_ = std::move(name);
  raw->sceneHandle_ = scene.handle;
  auto t = std::make_unique<Transform>();
  t->owner_ = raw;
  t->typeId_ = TypeIds::Of<Transform>();
  t->created_ = t->started_ = true;
  raw->transform_ = t.get();
  raw->components_.push_back(std::move(t));
  raw->order_ = ++nextOrder_;
  raw->sceneIndex_ = scene.objects.size();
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
  c.order_ = ++nextOrder_;
  NoteTicking(c);
  GameObject& o = c.gameObject();
  if (batchDepth_ > 0) {
    if (batchObjects_.empty() || batchObjects_.back() != o.Id()) batchObjects_.push_back(o.Id());
    return;
  }
  if (!o.ActiveInHierarchy()) return;
  c.created_ = true;
  c.OnCreate();
  if (c.enabled_ && !c.enabledCalled_ && o.ActiveInHierarchy() && IsAlive(&c)) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
  if (IsAlive(&c) && !c.started_) QueueStart(c);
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
  const std::uint64_t mark = ++batchCount_;
  for (ObjectId id : ids) {
    auto* o = static_cast<GameObject*>(Object::Lookup(id));
    if (o && o->batchMark_ != mark) {
      o->batchMark_ = mark;
      objects.push_back(o);
    }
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
    if (c.created_ && !c.started_ && c.startQueued_ == 0) QueueStart(c);
  });
}

void Engine::ActiveChanged(GameObject& o, bool wasActive) {
  MarkStructureChanged();
  // The finds were told by each object whose switch changed, as it changed
  // (ActiveInHierarchyChanged); the rest of the subtree is found as before.
  std::vector<GameObject*> subtree;
  o.CollectSubtree(subtree);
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

void Engine::ActiveInHierarchyChanged(GameObject& o) {
  MarkStructureChanged();
  FindsChanged(o, false);
  NoteTicking(o);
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
    if (!c.started_) QueueStart(c);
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
      if (auto* o = dynamic_cast<GameObject*>(obj)) {
        if (!recycler_ || !recycler_->Reclaim(*o)) DestroyNow(*o);
      } else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(*c);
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
  ForgetTicking(c);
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
  root.CollectSubtree(subtree);
  std::vector<ObjectId> ids;
  ids.reserve(subtree.size());
  for (GameObject* g : subtree) {
    g->destroyPending_ = true;
    ids.push_back(g->Id());
  }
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
  // Take ownership out of the scene first: destructors may not see half a
  // list. Each object knows its place in the scene's list, so this costs
  // what the subtree holds (and what follows it in the list), not the scene.
  auto& objs = scene->objects;
  std::vector<std::size_t> places;
  places.reserve(subtree.size());
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    // A hook may have destroyed part of the subtree already.
    auto* g = static_cast<GameObject*>(Object::Lookup(ids[i]));
    if (g && g->sceneIndex_ < objs.size() && objs[g->sceneIndex_].get() == g) places.push_back(g->sceneIndex_);
  }
  // In the scene's order, last first: children before the parent they point at.
  std::sort(places.begin(), places.end(), std::greater<>());
  std::vector<std::unique_ptr<GameObject>> doomed;
  doomed.reserve(places.size());
  for (std::size_t place : places) {
    for (const auto& c : objs[place]->Components()) ForgetTicking(*c);
    doomed.push_back(std::move(objs[place]));
  }
  // An unloading scene is dropped whole at the end: closing the gaps after
  // each of its roots would move the rest of the scene every time.
  if (!places.empty() && !scene->unloading) {
    const std::size_t first = places.back();
    std::size_t out = first;
    for (std::size_t i = first; i < objs.size(); ++i) {
      if (!objs[i]) continue;
      objs[i]->sceneIndex_ = out;
      if (out != i) objs[out] = std::move(objs[i]);
      ++out;
    }
    objs.resize(out);
  }
  doomed.clear();
  MarkStructureChanged();
}
}  // namespace engine
