#pragma once
// Plays the races of `racer --stats` in worker processes. The engine keeps
// global state (the current engine, the random seed source, the data folder,
// physics settings), so races run one after another inside a process and
// the processes run side by side: one per level and driver, as many at once
// as asked. Each worker reports a race as one JSON line on its pipe. A worker
// that dies (a crash, not an exception: those come back as the race's error)
// has its race reported, and a new worker goes on from the next seed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/StatsReport.h"

namespace app {

struct StatsJob {
  int level = 0;   // index into the level list; the stage it is played at
  int driver = 0;  // index into StatsDrivers()
  // The seeds it plays, firstSeed..lastSeed; lastSeed 0: up to the settings' seeds.
  std::uint64_t firstSeed = 1, lastSeed = 0;
};

struct StatsRunSettings {
  std::string contentRoot;
  int seeds = 1;        // seeds 1..seeds for every job that names no last seed
  int workers = 1;      // processes at once
  double capSeconds = 120;
  // After every race, from the parent process: races done so far.
  std::function<void(int done)> onProgress;
};

std::vector<StatsRow> RunStatsJobs(const std::vector<StatsJob>& jobs, const StatsRunSettings& settings);

}  // namespace app
