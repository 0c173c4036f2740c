/*
 * Keeps one process-wide table of layer names, built on first use with "Default" in slot 0 and the
 * other slots empty.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(const std::string& name) {
  auto& n = Names();
  // The lowest matching index wins when two layers share a name. An empty name never matches, or
  // it would find the first unnamed layer.
  for (int i = 0; i < kCount; ++i)
    if (!name.empty() && n[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}
const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= kCount) return none;
  return Names()[static_cast<std::size_t>(layer)];
}
void Layers::SetName(int layer, std::string name) {
  // Out-of-range layers are ignored.
  if (layer >= 0 && layer < kCount) Names()[static_cast<std::size_t>(layer)] = std::move(name);
}
}  // namespace engine
