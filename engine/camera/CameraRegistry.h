#pragma once
// The enabled virtual cameras and target groups of one engine, so that the
// brain's late frame walks a handful of entries instead of every object of
// every loaded scene. Entries are safe references: a destroyed camera simply
// drops out at the next walk.
#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class VirtualCamera;
class TargetGroup;

class CameraRegistry final : public EngineSubsystem {
 public:
  static CameraRegistry& Of(Engine& e) { return e.Subsystem<CameraRegistry>(); }

  template <class T>
  void Add(T& item) {
    auto& list = List<T>();
    if (std::find(list.begin(), list.end(), Ref<T>(&item)) == list.end()) list.push_back(&item);
  }
  template <class T>
  void Remove(T& item) {
    std::erase(List<T>(), Ref<T>(&item));
  }
  // Live entries, in the order they were enabled.
  template <class T>
  std::vector<T*> Live() {
    auto& list = List<T>();
    std::erase_if(list, [](const Ref<T>& r) { return !r.Alive(); });
    std::vector<T*> out;
    out.reserve(list.size());
    for (auto& r : list) out.push_back(r.Get());
    return out;
  }

 private:
  template <class T>
  std::vector<Ref<T>>& List() {
    if constexpr (std::is_same_v<T, VirtualCamera>) return cameras_;
    else return groups_;
  }
  std::vector<Ref<VirtualCamera>> cameras_;
  std::vector<Ref<TargetGroup>> groups_;
};

}  // namespace engine
