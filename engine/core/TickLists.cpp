#include "engine/core/Engine.h"

namespace engine {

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
}  // namespace engine
