#pragma once
// Layer names and which layers touch, as content (content/layers.json):
//   {"layers": {"Hidden": 7, "Ground": 8, "Racers": 9},
//    "ignoreCollisions": [["Racers", "Racers"]]}
// Layer 0 is always "Default". Scenes and templates then name layers
// ("layer": "Ground") instead of numbers, so load these before any scene.
// Every pair of layers collides except the pairs listed.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Registry.h"

namespace engine::content {

struct LayerSettings {
  std::vector<std::pair<int, std::string>> names;
  std::vector<std::pair<int, int>> ignoredPairs;
};

// Errors (ContentError) name `file` and the entry. Layer names used in
// "ignoreCollisions" must be named in the same file (or be "Default").
LayerSettings ParseLayerSettings(const Json& json, const std::string& file);
void ApplyLayerNames(const LayerSettings& settings);
// Sets the whole physics layer matrix: all pairs collide but the ignored ones.
void ApplyLayerCollisions(const LayerSettings& settings);

// Reads the file and applies names and collisions.
void LoadLayerSettings(const std::string& file = "layers.json");

}  // namespace engine::content
