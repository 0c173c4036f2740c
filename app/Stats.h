#pragma once
// racer --stats N: plays every level N times (seeds 1..N) for each of three
// drivers (the autopilot at its best, an average one, an idle one that only
// starts the race), prints a table per level and writes stats.json and
// stats.png to the data folder. The player's save is never read or written:
// every race runs in a temporary data folder of its own.
#include <string>

#include "app/Options.h"

namespace app {

// Exit code 0 when every race finished within the cap and none threw, 3
// otherwise (the table lists them), 1 when the outputs cannot be written.
// With --shard I/K only that slice of the races, written as a partial
// result to the data folder (StatsShards.h); exit code 0 or 3 as above.
int RunStats(const Options& options, const std::string& contentRoot);
// racer --stats-merge FILES...: the table, stats.json and stats.png of the
// run the files are slices of; exit code 1 (said why) when they are not
// every slice of one run, once each, or cannot be read.
int MergeStats(const Options& options);

}  // namespace app
