#pragma once
// A --stats run cut into slices for machines that never see each other: a
// batch scheduler's indexed jobs, or GNU parallel over several hosts.
// `--stats N --shard I/K` plays the I-th of K slices of the run's races (in
// the order level, driver, seed; slices differ in size by one race at most)
// and writes a partial result; `--stats-merge FILES...` checks that the
// files are every slice of one run, once each, and makes of them the table,
// stats.json and stats.png that one run gives.
//
// A partial result names what makes two slices one run (the seeds, the
// levels, the cap, the build and a fingerprint of the content), so slices
// of different runs, builds or content are refused rather than mixed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/StatsReport.h"
#include "app/StatsRunner.h"
#include "engine/core/Registry.h"

namespace app {

struct StatsPart {
  int shard = 1, shards = 1;  // 1-based
  int seeds = 1;
  double capSeconds = 120;
  std::vector<std::string> levels;  // the run's levels, in order; rows index these
  std::string build, content;       // the game's version, the content's fingerprint
  std::vector<StatsRow> rows;
};

// "stats-part-3-of-8.json"
std::string PartFileName(int shard, int shards);

// The races of slice `shard` of `shards`: each job's seeds 1..seeds, in job
// order, cut into `shards` runs of consecutive races.
std::vector<StatsJob> SliceJobs(const std::vector<StatsJob>& jobs, int seeds, int shard, int shards);

// Of every file under the content folder, names and bytes.
std::string ContentFingerprint(const std::string& contentRoot);

engine::Json PartToJson(const StatsPart& part);
// std::runtime_error saying what is wrong (the caller names the file).
StatsPart PartFromJson(const engine::Json& json);

// Every slice of one run, once each, each with all its races: the part
// they share (rows: all of them). Otherwise std::runtime_error naming the
// file concerned. `parts`: file name and part.
StatsPart MergeParts(const std::vector<std::pair<std::string, StatsPart>>& parts);

}  // namespace app
