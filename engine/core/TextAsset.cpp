/*
 * Serves texts by name from one map that lasts for the whole run. Load fills it from the content
 * folder on the first request, while Put and Forget edit the same map, so a text put under a name
 * is returned without looking for a file.
 */
#include "engine/core/TextAsset.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<const std::string>>& Kept() {
  static std::map<std::string, std::shared_ptr<const std::string>> kept;
  return kept;
}
}  // namespace

std::shared_ptr<const std::string> TextAsset::Load(const std::string& name) {
  auto& kept = Kept();
  if (auto it = kept.find(name); it != kept.end()) return it->second;
  // The name comes from content: it stays inside the content folder.
  std::string file = name + ".txt";
  std::error_code ec;
  // The .txt file wins when it exists; passing ec makes a failed lookup count as "not there"
  // instead of throwing.
  if (!Assets::IsContentPath(file) || !std::filesystem::is_regular_file(Assets::ResolvePath(file), ec)) file = name;
  std::string text;
  try {
    text = Assets::ReadFile(file);
  } catch (const ContentError& e) {
    throw ContentError(file, "", "", "text asset '" + name + "' could not be read: " + e.what());
  }
  auto asset = std::make_shared<const std::string>(std::move(text));
  kept[name] = asset;
  return asset;
}

void TextAsset::Put(const std::string& name, std::string text) {
  // Only the map entry is replaced: callers holding the earlier pointer keep the old text.
  Kept()[name] = std::make_shared<const std::string>(std::move(text));
}

void TextAsset::Forget(const std::string& name) { Kept().erase(name); }

}  // namespace engine
