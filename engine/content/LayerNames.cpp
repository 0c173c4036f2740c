/*
 * Reads layer names and ignored collision pairs, then applies them to the engine's layer table and
 * physics. Parsing is separate from applying, so the content check can take over the names alone
 * and leave collisions as they are. LoadLayerSettings does both, and a file that fails to parse
 * changes neither.
 */
#include "engine/content/LayerNames.h"

#include <map>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"

namespace engine::content {

LayerSettings ParseLayerSettings(const Json& json, const std::string& file) {
  if (!json.is_object() || !json.contains("layers") || !json["layers"].is_object())
    throw ContentError(file, "", "layers", "expected {\"layers\": {\"Name\": number}}");
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "layers" && it.key() != "ignoreCollisions") throw ContentError(file, "", it.key(), "unknown key");

  LayerSettings out;
  std::map<int, std::string> byNumber;
  // "Default" is entered up front so that collision pairs can name it, although the file may not
  // define it.
  std::map<std::string, int> byName{{"Default", 0}};
  for (auto it = json["layers"].begin(); it != json["layers"].end(); ++it) {
    const std::string field = "layers." + it.key();
    if (it.key().empty() || it.key() == "Default") throw ContentError(file, "", field, "a layer needs a name of its own");
    int layer = 0;
    // The integer test also refuses a number written as 3.0.
    if (!JsonToNumber(*it, layer) || !it->is_number_integer() || layer < 1 || layer >= Layers::kCount)
      throw ContentError(file, "", field, "expected a layer number 1..31 (0 is \"Default\")");
    // With "Car" and then "Road" both on 3, the error is placed at layers.Road and names 'Car' as
    // the holder.
    if (auto [where, fresh] = byNumber.emplace(layer, it.key()); !fresh)
      throw ContentError(file, "", field, "layer " + std::to_string(layer) + " is also named '" + where->second + "'");
    byName[it.key()] = layer;
    out.names.emplace_back(layer, it.key());
  }

  if (json.contains("ignoreCollisions")) {
    const Json& pairs = json["ignoreCollisions"];
    if (!pairs.is_array()) throw ContentError(file, "", "ignoreCollisions", "expected [[\"Layer\", \"Layer\"], ...]");
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const std::string field = "ignoreCollisions[" + std::to_string(i) + "]";
      const Json& p = pairs[i];
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
        throw ContentError(file, "", field, "expected [\"Layer\", \"Layer\"]");
      int layers[2];
      for (std::size_t k = 0; k < 2; ++k) {
        auto found = byName.find(p[k].get<std::string>());
        if (found == byName.end()) throw ContentError(file, "", field, "unknown layer '" + p[k].get<std::string>() + "'");
        layers[k] = found->second;
      }
      // A layer may be paired with itself, which stops its objects from colliding with each other.
      out.ignoredPairs.emplace_back(layers[0], layers[1]);
    }
  }
  return out;
}

void ApplyLayerNames(const LayerSettings& settings) {
  // A name moved to another number leaves its old number unnamed.
  for (auto& [layer, name] : settings.names) {
    // The test for a positive number keeps layer 0 from losing its name.
    if (int old = Layers::NameToLayer(name); old > 0 && old != layer) Layers::SetName(old, "");
    Layers::SetName(layer, name);
  }
}

void ApplyLayerCollisions(const LayerSettings& settings) {
  // Every pair is switched on before the listed ones are switched off, so a pair dropped from the
  // file collides again after a reload. Starting b at a visits each pair once, a layer with itself
  // included.
  for (int a = 0; a < Layers::kCount; ++a)
    for (int b = a; b < Layers::kCount; ++b) Physics::SetLayerCollision(a, b, true);
  for (auto [a, b] : settings.ignoredPairs) Physics::SetLayerCollision(a, b, false);
}

void LoadLayerSettings(const std::string& file) {
  LayerSettings s = ParseLayerSettings(Assets::ReadJsonFile(file), file);
  ApplyLayerNames(s);
  ApplyLayerCollisions(s);
}

}  // namespace engine::content
