#pragma once
// Layer names as content (content/layers.json):
//   {"layers": {"Hidden": 7, "Ground": 8, "Racers": 9}}
// Layer 0 is always "Default". Scenes and templates then name layers
// ("layer": "Ground") instead of numbers, so load these before any scene.
#include <string>

#include "engine/core/Registry.h"

namespace engine::content {

// Errors (ContentError) name `file` and the layer entry.
void ApplyLayerNames(const Json& json, const std::string& file);
void LoadLayerNames(const std::string& file = "layers.json");

}  // namespace engine::content
