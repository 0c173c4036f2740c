#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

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
  root->CollectSubtree(subtree);
  FindsChanged(*root, true);  // its components move to the end of the scene order
  // They move in the order they had in their scene, and take new places in
  // the tick lists, after every loaded scene's.
  std::erase_if(subtree, [&](GameObject* g) { return g->sceneHandle_ != from->handle; });
  std::sort(subtree.begin(), subtree.end(), [](GameObject* a, GameObject* b) { return a->sceneIndex_ < b->sceneIndex_; });
  for (GameObject* g : subtree) {
    const auto& comps = g->Components();
    for (std::size_t k = 1; k < comps.size(); ++k) {  // 0 is the transform
      Component& c = *comps[k];
      for (int h = 0; h < kHooks; ++h)
        if (c.tickIn_ & (1u << h)) ticks_[h].moved.push_back(KeyOf(c));
      c.tickIn_ = 0;
      NoteTicking(c);
    }
    const std::size_t place = g->sceneIndex_;
    g->sceneHandle_ = persistent_->handle;
    g->order_ = ++nextOrder_;
    g->sceneIndex_ = persistent_->objects.size();
    persistent_->objects.push_back(std::move(from->objects[place]));
  }
  std::erase_if(from->objects, [](auto& p) { return !p; });
  for (std::size_t i = 0; i < from->objects.size(); ++i) from->objects[i]->sceneIndex_ = i;
  MarkStructureChanged();
}

void Engine::UnloadScene(Scene scene) {
  SceneData* s = FindSceneData(scene.handle());
  if (!s) return;
  s->unloading = true;
  std::vector<GameObject*> roots;
  for (auto& o : s->objects)
    if (o && !o->transform().parent()) roots.push_back(o.get());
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
      if (o && !o->transform().parent()) roots.push_back(o.get());
  return roots;
}
}  // namespace engine
