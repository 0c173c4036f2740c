#pragma once
// Named layers 0..31. Layer 0 is "Default"; the game names the rest.
#include <string>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static int NameToLayer(const std::string& name);  // -1 when unknown
  static const std::string& LayerToName(int layer);
  static void SetName(int layer, std::string name);
};

}  // namespace engine
