#include "engine/content/LayerNames.h"

#include <map>

#include "engine/core/Layers.h"

namespace engine::content {

void ApplyLayerNames(const Json& json, const std::string& file) {
  if (!json.is_object() || !json.contains("layers") || !json["layers"].is_object())
    throw ContentError(file, "", "layers", "expected {\"layers\": {\"Name\": number}}");
  std::map<int, std::string> named;
  for (auto it = json["layers"].begin(); it != json["layers"].end(); ++it) {
    const std::string field = "layers." + it.key();
    if (it.key().empty()) throw ContentError(file, "", field, "a layer needs a name");
    if (!it->is_number_integer() || it->get<int>() < 1 || it->get<int>() >= Layers::kCount)
      throw ContentError(file, "", field, "expected a layer number 1..31 (0 is \"Default\")");
    const int layer = it->get<int>();
    if (auto [where, fresh] = named.emplace(layer, it.key()); !fresh)
      throw ContentError(file, "", field, "layer " + std::to_string(layer) + " is also named '" + where->second + "'");
  }
  // Nothing changes until the whole file has been read. A name moved to
  // another number leaves its old number unnamed.
  for (auto& [layer, name] : named) {
    if (int old = Layers::NameToLayer(name); old > 0 && old != layer) Layers::SetName(old, "");
    Layers::SetName(layer, name);
  }
}

void LoadLayerNames(const std::string& file) { ApplyLayerNames(Assets::ReadJsonFile(file), file); }

}  // namespace engine::content
