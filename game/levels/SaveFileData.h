#pragma once
// The one persistent record of the game: the stage to play next and the
// wallet balances. Plain data; its JSON form is written by Persistent.
#include <cstdint>
#include <optional>
#include <vector>

struct SaveFileData {
  // Number of the stage to play next, counted from 0; advanced by LevelSystem.
  std::int32_t currentStage = 0;
  // One balance per currency, in the order of the wallet system's currency
  // list. Absent on a fresh record; absent and empty both mean "every wallet 0".
  std::optional<std::vector<std::int32_t>> walletData;

  bool operator==(const SaveFileData&) const = default;
};
