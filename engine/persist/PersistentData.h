#pragma once
// The persistent data directory: where the game keeps what must survive a
// restart (the save game, the offline event queues).
//
// By default $XDG_DATA_HOME/<product>/ (when XDG_DATA_HOME is an absolute
// path), else ~/.local/share/<product>/. The app's --data-dir overrides it.
// The folder is not created here; writers create it when they first write.
#include <filesystem>

namespace engine {

class PersistentData {
 public:
  static std::filesystem::path Directory();
  // An empty path goes back to the default.
  static void SetDirectory(const std::filesystem::path& directory);
  static std::filesystem::path DefaultDirectory();
  // The value given to SetDirectory; empty when the default is in use.
  static const std::filesystem::path& Override();
};

}  // namespace engine
