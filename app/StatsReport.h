#pragma once
// What `racer --stats` makes of its races: a summary per level and driver,
// the table it prints, stats.json and the win-rate chart (stats.png).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/PixelCanvas.h"
#include "game/session/Autopilot.h"
#include "game/session/StatsRace.h"

namespace app {

struct StatsDriver {
  std::string name;  // "best", "average", "idle"
  Autopilot::Skill skill;
};
// The three drivers, in table order.
const std::vector<StatsDriver>& StatsDrivers();

// One race of the run.
struct StatsRow {
  int level = 0;   // index into the level list
  int driver = 0;  // index into StatsDrivers()
  std::uint64_t seed = 0;
  StatsRace race;
  bool crashed = false;  // its worker process died during the race (race.error says how)
  std::string problem;   // filled by Summarise for a race that threw, crashed or ran over the cap
};

engine::Json RaceToJson(const StatsRace& race);
StatsRace RaceFromJson(const engine::Json& json);

// One level, one driver.
struct StatsCell {
  int races = 0;
  int wins = 0;
  int last = 0;               // races finished last (or not at all)
  double meanPlace = 0;       // 1-based; a race not finished counts as last
  int worstPlace = 0;         // 1-based
  // Median over the races of the human's time minus the best rival's at the
  // line, seconds: negative when the human was ahead. None without such races.
  std::optional<double> medianGap;
  double coins = 0;           // mean per race
  double longest = 0;         // the longest race, seconds of game time
  std::vector<std::pair<std::string, int>> vehicles;  // kinds driven, most common first
  int problems = 0;

  double WinRate() const { return races > 0 ? static_cast<double>(wins) / races : 0.0; }
  double LastRate() const { return races > 0 ? static_cast<double>(last) / races : 0.0; }
};

struct StatsSummary {
  int seeds = 0;
  double capSeconds = 120;
  std::vector<std::string> levels;
  std::vector<std::vector<StatsCell>> cells;  // [level][driver]
  std::vector<std::string> problems;          // one line per race that went wrong
};

// Rows may come in any order; problems are listed by level, driver, seed.
StatsSummary Summarise(const std::vector<std::string>& levels, int seeds, double capSeconds,
                       std::vector<StatsRow>& rows);

std::string FormatTable(const StatsSummary& summary);
engine::Json ToJson(const StatsSummary& summary, const std::vector<StatsRow>& rows);
// Win rate per level, one bar per driver.
engine::PixelCanvas DrawChart(const StatsSummary& summary);

}  // namespace app
