/*
 * Turns the build list's JSON into an ordered list of name and path pairs, stopping at the first
 * bad entry with a ContentError. LoadBuildList reads the file and hands it to ParseBuildList,
 * which derives each name with SceneNameOfPath. Nothing is kept between calls.
 */
#include "engine/content/BuildList.h"

#include <set>

namespace engine::content {

std::string SceneNameOfPath(const std::string& path) {
  std::string name = path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  // The order matters: "Track01.scene.json" loses ".json" first, which exposes ".scene" to the
  // second pass. A name that is nothing but an extension is kept, so it never becomes empty.
  for (const char* ext : {".json", ".scene"})
    if (name.size() > std::string(ext).size() && name.ends_with(ext)) name.resize(name.size() - std::string(ext).size());
  return name;
}

bool IsInsideContent(const std::string& path) { return Assets::IsContentPath(path); }

std::vector<BuildEntry> ParseBuildList(const Json& json, const std::string& file) {
  if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array())
    throw ContentError(file, "", "scenes", "expected {\"scenes\": [\"scenes/Name.scene.json\", ...]}");
  std::vector<BuildEntry> entries;
  std::set<std::string> names;
  const Json& scenes = json["scenes"];
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const std::string field = "scenes[" + std::to_string(i) + "]";
    if (!scenes[i].is_string()) throw ContentError(file, "", field, "expected a scene path");
    const std::string path = scenes[i].get<std::string>();
    // A build entry decides which file the game opens; it must not reach
    // outside the content folder.
    if (!IsInsideContent(path))
      throw ContentError(file, "", field, "scene path '" + path + "' must be relative to the content folder, without '..'");
    BuildEntry e{SceneNameOfPath(path), path};
    // Folders don't tell names apart: "scenes/A.scene.json" and "scenes/old/A.json" are both "A",
    // and the second is refused.
    if (!names.insert(e.name).second)
      throw ContentError(file, "", field, "a second scene named '" + e.name + "'");
    entries.push_back(std::move(e));
  }
  if (entries.size() < 2)
    throw ContentError(file, "", "scenes", "needs at least the start-up scene and the main scene");
  return entries;
}

std::vector<BuildEntry> LoadBuildList(const std::string& file) {
  return ParseBuildList(Assets::ReadJsonFile(file), file);
}

}  // namespace engine::content
