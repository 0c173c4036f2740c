#pragma once
// The game's content folder, as one call for the app and the scenario tests,
// and one check for tools (racer --check-content).
//
// Layout of the content root:
//   build.json      the build list (BuildList.h)
//   layers.json     layer names and ignored collision pairs (LayerNames.h), optional
//   scenes/         scenes: object templates with many roots
//   templates/      spawnable object templates, one root each
//   <asset folder>/ data assets of the types registered with RACER_REGISTER_ASSET
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Scene.h"

namespace engine {
class Engine;
}

namespace engine::content {

// Points the assets at `contentRoot`, reads the layer settings and the build
// list, and lets `engine` load every build entry's scene file. A scene file
// with errors is not loaded: each error is an error line naming file, object
// and field. A broken build list throws ContentError.
void Install(Engine& engine, const std::string& contentRoot);

// Loads the build list, the layer names, every scene, every template and every
// registered asset under `contentRoot` and writes every error as one line to
// `report`. Returns the number of errors. Leaves the asset settings as it
// found them (the asset cache is emptied).
int CheckAll(const std::string& contentRoot, std::ostream& report);
// As CheckAll, for a game about to start on `contentRoot`: content that
// passes stays loaded and pointed at, and its scenes count as checked, so
// Install on the same root reads nothing twice. Content with errors leaves
// everything as CheckAll does.
int CheckAllForStart(const std::string& contentRoot, std::ostream& report);

// A start's check, remembered in `record` (a file in the data folder; empty
// for none): content whose bytes this build of the game has passed before is
// not checked again, and its files are read when first played (a file
// changed since the start is checked before it is played, as scenes of
// unchecked content are). Other content is checked as CheckAllForStart does.
struct StartCheck {
  int errors = 0;
  bool remembered = false;  // passed before: nothing was checked now
  std::string pass;         // for RememberPass when the check passed now; empty otherwise
};
// Passes in `buildRecord` (the one the build left beside the program, see
// CheckAndRecord) count as passes in `record`; it is only read.
StartCheck CheckForStart(const std::string& contentRoot, std::ostream& report, const std::filesystem::path& record,
                         const std::filesystem::path& buildRecord = {});
// Adds a pass to the record, written whole the safe way (the record keeps
// the last few: switching between two content folders checks neither
// again). FileAccessError when the folder does not take it.
void RememberPass(const std::filesystem::path& record, const std::string& pass);

// For the build, once the program is linked: checks all content as CheckAll
// does and, when it passes, adds the pass to `record` as a start of this
// program would, so that no player's first start pays for the check of
// content the build already checked. The content is still hashed at every
// start: edited content is checked again. Returns the number of errors.
int CheckAndRecord(const std::string& contentRoot, std::ostream& report, const std::filesystem::path& record);
// Where the build leaves that record: beside the program file. Empty where
// the program file cannot be looked at (the browser).
std::filesystem::path BuildRecord();

// For tools and fuzzing: one scene or template given as text, read and
// checked exactly as CheckAll checks the file at `path` (the other files it
// names come from the content installed last, whose build list and layer
// names apply). Returns its errors.
std::vector<ContentError> CheckText(const std::string& path, std::string_view text);

// The build list most recently installed or being checked; empty when none.
// Fields that name scenes check against it.
const std::vector<BuildEntry>& KnownBuildList();
bool IsKnownScene(const std::string& nameOrPath);

}  // namespace engine::content
