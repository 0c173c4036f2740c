#include "engine/core/Engine.h"

namespace engine {

void Engine::FindsChanged(const Component& c) const {
  for (std::uint32_t asked : findTypes_) {
    FindCache* entries[2] = {nullptr, nullptr};
    bool any = false;
    for (int k = 0; k < 2; ++k) {
      if (asked < findCache_[k].size() && findCache_[k][asked].valid) {
        entries[k] = &findCache_[k][asked];
        any = true;
      }
    }
    if (!any) continue;
    TypeIds::Relation is = TypeIds::Known(c.TypeId(), asked);
    if (is == TypeIds::kUnknown) {
      const FindCache& e = entries[0] ? *entries[0] : *entries[1];
      is = e.holds(c) ? TypeIds::kIs : TypeIds::kIsNot;
    }
    if (is == TypeIds::kIsNot) continue;
    for (FindCache* e : entries)
      if (e) e->valid = false;
  }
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
