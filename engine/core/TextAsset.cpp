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
  std::string path = Assets::ResolvePath(name + ".txt");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) path = Assets::ResolvePath(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path, "", "", "text asset '" + name + "' could not be read");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContentError(path, "", "", "text asset '" + name + "' could not be read");
  auto asset = std::make_shared<const std::string>(text.str());
  kept[name] = asset;
  return asset;
}

void TextAsset::Put(const std::string& name, std::string text) {
  Kept()[name] = std::make_shared<const std::string>(std::move(text));
}

void TextAsset::Forget(const std::string& name) { Kept().erase(name); }

}  // namespace engine
