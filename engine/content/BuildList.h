#pragma once
// The build list: the scenes the game can load, in order. Position 0 is the
// start-up scene the game opens, position 1 the main scene, then the levels.
//
// File form (content/build.json), paths relative to the content root:
//   {"scenes": ["scenes/Startup.scene.json", "scenes/Main.scene.json",
//               "scenes/Track01.scene.json"]}
// A scene's name is its file name without folder and extension
// ("scenes/Track01.scene.json" is "Track01"); names must be unique.
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace engine::content {

// "scenes/Track01.scene.json" -> "Track01"; a bare name stays as it is.
std::string SceneNameOfPath(const std::string& path);

// True for a path that stays inside the content folder: relative, no "..",
// no empty or "." segments, no backslashes.
bool IsInsideContent(const std::string& path);

// Errors (ContentError) name `file` and the offending entry.
std::vector<BuildEntry> ParseBuildList(const Json& json, const std::string& file);
std::vector<BuildEntry> LoadBuildList(const std::string& file = "build.json");

}  // namespace engine::content
