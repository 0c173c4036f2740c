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

constexpr double kCapSeconds = 120.0;

// The level list as the main scene's level system has it, read by booting
// the game once in a throwaway data folder.
std::vector<std::string> LevelList(const std::string& content) {
  engine::TemporaryDataDirectory data;
  engine::Log::SetQuiet(true);
  std::vector<std::string> levels;
  {
    engine::Engine engine;
    Session game(engine, content);
    game.Start();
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
      if (done < total_ && now - shown_ < std::chrono::milliseconds(100)) return;
      shown_ = now;
      std::fprintf(stderr, "\rstats: %d/%d races%s", done, total_, done == total_ ? "\n" : "");
    } else {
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
  const int total = static_cast<int>(jobs.size()) * o.stats;
  std::printf("stats: %zu level%s x %zu drivers x %d seed%s = %d races, %d worker process%s\n", names.size(),
              names.size() == 1 ? "" : "s", StatsDrivers().size(), o.stats, o.stats == 1 ? "" : "s", total,
              settings.workers, settings.workers == 1 ? "" : "es");
  std::fflush(stdout);
  Progress progress(total);
  settings.onProgress = [&progress](int done) { progress.Update(done); };
  std::vector<StatsRow> rows = RunStatsJobs(jobs, settings);

  // Rows carry the level's index in the whole list; the summary counts in
  // the chosen ones.
  for (StatsRow& r : rows)
    r.level = static_cast<int>(std::find(chosen.begin(), chosen.end(), r.level) - chosen.begin());
  StatsSummary summary = Summarise(names, o.stats, kCapSeconds, rows);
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

}  // namespace app
