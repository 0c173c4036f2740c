#pragma once
// The player's recordings in the data folder:
//
//   replays/last.replay           the last race finished
//   replays/<level>-best.replay   the fastest finish on each level
//
// Written the way the save is (engine::SafeFile: a new file renamed over
// the old, the previous good one kept as a backup, a damaged one set aside
// and never deleted). A disk that refuses costs a warning; the game plays on.
#include <filesystem>
#include <optional>
#include <string>

#include "game/replay/Replay.h"

class ReplayStore {
 public:
  static constexpr const char* folder = "replays";
  static constexpr const char* lastName = "last.replay";

  static std::filesystem::path Directory();
  static std::filesystem::path LastPath();
  static std::filesystem::path BestPath(const std::string& level);

  // Keeps `replay` as the last race, and as its level's best when no better
  // finish of the same content is kept.
  static void Keep(const Replay& replay);
  // The level's best run, if one of `contentVersion` is kept (a damaged one
  // is set aside with a warning, a foreign one is left alone).
  static std::optional<Replay> Best(const std::string& level, const std::string& contentVersion);

  // A replay file from anywhere (the command line): not set aside when bad;
  // ReplayError for anything that is not a readable replay.
  static Replay ReadFile(const std::filesystem::path& path);
};
