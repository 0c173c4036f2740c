#pragma once
// Plays a recorded race again and says whether it came out as recorded.
//
// Headless: a fresh game in a private data folder (the player's save and
// recordings are never touched), started at the replay's stage, run with the
// recorded frame times until the human crosses the line. The same runner
// drives the window's replay one frame at a time.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplaySystem.h"

struct ReplayVerdict {
  ReplaySystem::Outcome played;
  std::vector<std::string> mismatches;  // empty: the same race
  bool Matches() const { return mismatches.empty(); }
  // The replayed race line, "Track01 finished 1st of 4, ... in 38.42 s".
  std::string Line(const Replay& recorded) const;
};

// What differs between the recording and what the replay came to: the
// level, the finish, place, time and race line, and the first step at which
// any racer was elsewhere.
std::vector<std::string> CompareReplay(const Replay& recorded, const ReplaySystem::Outcome& played);

// Why the replay cannot be played by this game, if it cannot: another
// content version, another physics step.
std::optional<std::string> ReplayRefusal(const Replay& replay, const std::string& contentRoot);

// The whole race, headless. Runs in the calling thread on a new engine.
ReplayVerdict ReplayHeadless(const std::string& contentRoot, const Replay& replay);

// The race line without its "race N: " count, which depends on the run.
std::string RaceLineBody(const std::string& line);
