#include "app/Stats.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/StatsReport.h"
#include "app/StatsRunner.h"
#include "app/StatsShards.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/levels/LevelSystem.h"
#include "game/session/Session.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Game time a race may take. The runner and the summary get the same value, so the text about a
// race still running names the cap it ran under.
constexpr double kCapSeconds = 120.0;

// The level list as the main scene's level system has it, read by booting
// the game once in a throwaway data folder.
std::vector<std::string> LevelList(const std::string& content) {
  // Declared before the engine and the session, so the folder outlives both.
  engine::TemporaryDataDirectory data;
  engine::Log::SetQuiet(true);
  std::vector<std::string> levels;
  {
    // The inner block ends the session and then the engine while the log is still quiet.
    engine::Engine engine;
    Session game(engine, content);
    game.Start();
    // Gives the level system up to 20 frames, 0.4 s of game time, to appear with its levels. If it
    // does not, the list stays empty and RunStats stops with 1.
    for (int frame = 0; frame < 20 && levels.empty(); ++frame) {
      engine.Frame(0.02f);
      if (auto* system = engine.FindObjectOfType<LevelSystem>()) levels = system->Levels();
    }
  }
  engine::Log::SetQuiet(false);
  return levels;
}

// One line that rewrites itself on a terminal; a line per tenth elsewhere
// (CI logs).
class Progress {
 public:
  explicit Progress(int total) : total_(total), tty_(isatty(fileno(stderr)) != 0) {}
  void Update(int done) {
    const auto now = std::chrono::steady_clock::now();
    if (tty_) {
      // At most ten updates a second, but the last one is always drawn, as it also ends the line.
      if (done < total_ && now - shown_ < std::chrono::milliseconds(100)) return;
      shown_ = now;
      std::fprintf(stderr, "\rstats: %d/%d races%s", done, total_, done == total_ ? "\n" : "");
    } else {
      // Whole division: of 300 races, 29 done is tenth 0 and 30 done is tenth 1. lastTenth_ starts
      // at -1 so that tenth 0 is printed too.
      const int tenth = total_ > 0 ? done * 10 / total_ : 10;
      if (tenth == lastTenth_) return;
      lastTenth_ = tenth;
      std::fprintf(stderr, "stats: %d/%d races\n", done, total_);
    }
    std::fflush(stderr);
  }

 private:
  int total_;
  bool tty_;
  int lastTenth_ = -1;
  std::chrono::steady_clock::time_point shown_{};
};

// Partial results of a thousand seeds on every level stay well under this.
constexpr std::size_t kMaxPartBytes = 1u << 30;

// The table, stats.json and stats.png of a whole run's races, played here
// or merged from slices.
int Report(const std::vector<std::string>& names, int seeds, std::vector<StatsRow>& rows,
           std::chrono::steady_clock::time_point started) {
  StatsSummary summary = Summarise(names, seeds, kCapSeconds, rows);
  std::printf("%s", FormatTable(summary).c_str());
  const fs::path dir = engine::PersistentData::Directory();
  try {
    engine::FileAccess::CreateDirectories(dir);
    engine::FileAccess::WriteAtomically(dir / "stats.json", ToJson(summary, rows).dump(1) + "\n");
    DrawChart(summary).WritePng(dir / "stats.png");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "racer: --stats: %s\n", e.what());
    return 1;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("\nwrote %s and %s in %.1f s\n", (dir / "stats.json").c_str(), (dir / "stats.png").c_str(), wall);
  return summary.problems.empty() ? 0 : 3;
}

}  // namespace

int RunStats(const Options& o, const std::string& content) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> levels = LevelList(content);
  if (levels.empty()) {
    std::fprintf(stderr, "racer: --stats: the content has no levels to play\n");
    return 1;
  }
  std::vector<int> chosen;
  if (o.level) {
    if (*o.level >= static_cast<int>(levels.size())) {
      std::fprintf(stderr, "racer: --stats --level %d: there are levels 0 to %zu\n", *o.level, levels.size() - 1);
      return 2;
    }
    chosen.push_back(*o.level);
  } else {
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) chosen.push_back(l);
  }
  std::vector<std::string> names;
  std::vector<StatsJob> jobs;
  for (int l : chosen) {
    names.push_back(levels[l]);
    for (int d = 0; d < static_cast<int>(StatsDrivers().size()); ++d)
      jobs.push_back({l, d});
  }

  StatsRunSettings settings;
  settings.contentRoot = content;
  settings.seeds = o.stats;
  settings.capSeconds = kCapSeconds;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  settings.workers = std::min<int>(o.jobs > 0 ? o.jobs : cores, static_cast<int>(jobs.size()));
  int total = static_cast<int>(jobs.size()) * o.stats;
  std::string slice;
  if (o.shards > 0) {
    jobs = SliceJobs(jobs, o.stats, o.shard, o.shards);
    int mine = 0;
    for (const StatsJob& j : jobs) mine += static_cast<int>(j.lastSeed - j.firstSeed + 1);
    slice = fmt::format("shard {} of {}: {} of the ", o.shard, o.shards, mine);
    total = mine;
    settings.workers = std::max(1, std::min<int>(settings.workers, static_cast<int>(jobs.size())));
  }
  std::printf("stats: %s%zu level%s x %zu drivers x %d seed%s = %d races, %d worker process%s\n", slice.c_str(),
              names.size(), names.size() == 1 ? "" : "s", StatsDrivers().size(), o.stats, o.stats == 1 ? "" : "s",
              static_cast<int>(names.size() * StatsDrivers().size()) * o.stats, settings.workers,
              settings.workers == 1 ? "" : "es");
  std::fflush(stdout);
  Progress progress(total);
  settings.onProgress = [&progress](int done) { progress.Update(done); };
  std::vector<StatsRow> rows = RunStatsJobs(jobs, settings);

  // Rows carry the level's index in the whole list; the summary counts in
  // the chosen ones.
  for (StatsRow& r : rows)
    r.level = static_cast<int>(std::find(chosen.begin(), chosen.end(), r.level) - chosen.begin());
  if (o.shards > 0) {
    StatsPart part{o.shard, o.shards, o.stats, kCapSeconds, names, engine::Application::Version(),
                   ContentFingerprint(content), rows};
    const fs::path file = engine::PersistentData::Directory() / PartFileName(o.shard, o.shards);
    try {
      engine::FileAccess::WriteAtomically(file, PartToJson(part).dump(1) + "\n");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "racer: --stats --shard: %s\n", e.what());
      return 1;
    }
    std::vector<StatsRow> sorted = rows;
    const StatsSummary summary = Summarise(names, o.stats, kCapSeconds, sorted);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("wrote %s (shard %d of %d, %zu races) in %.1f s\n", file.c_str(), o.shard, o.shards, rows.size(), wall);
    for (const std::string& p : summary.problems) std::printf("  went wrong: %s\n", p.c_str());
    return summary.problems.empty() ? 0 : 3;
  }
  return Report(names, o.stats, rows, started);
}

int MergeStats(const Options& o) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::pair<std::string, StatsPart>> parts;
  try {
    for (const std::string& file : o.statsMerge) {
      std::optional<std::string> bytes;
      try {
        bytes = engine::FileAccess::ReadAll(file, kMaxPartBytes);
      } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
      }
      if (!bytes) throw std::runtime_error(file + ": no such file");
      try {
        parts.emplace_back(file, PartFromJson(engine::Json::parse(*bytes)));
      } catch (const engine::Json::exception& e) {
        throw std::runtime_error(file + ": damaged, not the JSON a partial result is (" + e.what() + ")");
      } catch (const std::runtime_error& e) {
        throw std::runtime_error(file + ": " + e.what());
      }
    }
    StatsPart all = MergeParts(parts);
    return Report(all.levels, all.seeds, all.rows, started);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "racer: --stats-merge: %s\n", e.what());
    return 1;
  }
}

}  // namespace app
