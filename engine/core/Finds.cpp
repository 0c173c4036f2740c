#include "engine/core/Engine.h"

namespace engine {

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

GameObject* Engine::FindObjectByName(std::string_view name) const {
  GameObject* found = nullptr;
  ForEachScene([&](SceneData& s) {
    for (auto& o : s.objects)
      if (!found && o && o->Name() == name && o->ActiveInHierarchy()) found = o.get();
  });
  return found;
}
}  // namespace engine
