/*
 * Condenses race results into one cell per level and driver, and shows the cells as a text table,
 * as JSON and as a bar chart. Summarise comes first: it sorts the rows, writes each one's problem
 * text and fills the StatsSummary that the three outputs read. Levels and drivers are known by
 * index throughout, into the given level names and into StatsDrivers. RaceToJson and RaceFromJson
 * stand apart from this as the two directions of storing a single race.
 */
#include "app/StatsReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace app {
namespace {

// Takes a copy because it sorts. The list must not be empty. An even count gives the mean of the
// middle two: 1, 2, 3, 5 gives 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string Percent(double share) { return fmt::format("{:.0f}%", 100.0 * share); }

// Lists the first entries with the share of the cell's races each was driven in, and counts the
// rest: five entries with shown at 3 end in ", 2 more". The division holds because an entry exists
// only once a race was counted.
std::string Gates(const StatsCell& c, std::size_t shown) {
  if (c.vehicles.empty()) return "-";
  std::string s;
  for (std::size_t i = 0; i < c.vehicles.size() && i < shown; ++i)
    s += fmt::format("{}{} {}", i ? ", " : "", c.vehicles[i].first, Percent(static_cast<double>(c.vehicles[i].second) / c.races));
  if (c.vehicles.size() > shown) s += fmt::format(", {} more", c.vehicles.size() - shown);
  return s;
}

}  // namespace

// The position in this list is the driver index in jobs, rows and cells, so changing the order
// changes what a stored index means. The static list lives until the program ends, so callers may
// keep the reference.
const std::vector<StatsDriver>& StatsDrivers() {
  static const std::vector<StatsDriver> drivers = {
      {"best", Autopilot::Skill::Best()},
      {"average", Autopilot::Skill::Average()},
      {"idle", Autopilot::Skill::Idle()},
  };
  return drivers;
}

// RaceFromJson must know every key written here. The two texts are left out when empty and read
// back as empty.
engine::Json RaceToJson(const StatsRace& r) {
  engine::Json j = {{"level", r.level},         {"place", r.place},
                    {"racers", r.racers},       {"humanTime", r.humanTime},
                    {"bestRivalTime", r.bestRivalTime}, {"slowestTime", r.slowestTime},
                    {"coins", r.coins},         {"vehicles", r.vehicles},
                    {"overCap", r.overCap},     {"gameSeconds", r.gameSeconds}};
  if (!r.stillOut.empty()) j["stillOut"] = r.stillOut;
  if (!r.error.empty()) j["error"] = r.error;
  return j;
}

// A missing key takes the default. For the place and the times that is -1, which Summarise reads
// as "none", since 0 is a real place: the first.
StatsRace RaceFromJson(const engine::Json& j) {
  StatsRace r;
  r.level = j.value("level", "");
  r.place = j.value("place", -1);
  r.racers = j.value("racers", 0);
  r.humanTime = j.value("humanTime", -1.0);
  r.bestRivalTime = j.value("bestRivalTime", -1.0);
  r.slowestTime = j.value("slowestTime", -1.0);
  r.coins = j.value("coins", 0);
  r.vehicles = j.value("vehicles", "");
  r.overCap = j.value("overCap", false);
  r.gameSeconds = j.value("gameSeconds", 0.0);
  r.stillOut = j.value("stillOut", "");
  r.error = j.value("error", "");
  return r;
}

// Changes rows as well as reading them, so ToJson should get the same rows afterwards. A row's
// level must be an index into levels, not into a longer list they were chosen from.
StatsSummary Summarise(const std::vector<std::string>& levels, int seeds, double capSeconds,
                       std::vector<StatsRow>& rows) {
  const auto& drivers = StatsDrivers();
  StatsSummary s;
  s.seeds = seeds;
  s.capSeconds = capSeconds;
  s.levels = levels;
  s.cells.assign(levels.size(), std::vector<StatsCell>(drivers.size()));
  // Makes the list of problems and the races in the JSON come out in the same order, whatever
  // order the rows arrived in.
  std::sort(rows.begin(), rows.end(), [](const StatsRow& a, const StatsRow& b) {
    return std::tie(a.level, a.driver, a.seed) < std::tie(b.level, b.driver, b.seed);
  });
  std::vector<std::vector<std::vector<double>>> gaps(levels.size(), std::vector<std::vector<double>>(drivers.size()));
  std::vector<std::vector<std::map<std::string, int>>> kinds(levels.size(), std::vector<std::map<std::string, int>>(drivers.size()));
  for (StatsRow& row : rows) {
    // Such a row has no cell to go to. It adds nothing to the summary but stays in rows.
    if (row.level < 0 || row.level >= static_cast<int>(levels.size()) || row.driver < 0 ||
        row.driver >= static_cast<int>(drivers.size()))
      continue;
    StatsCell& c = s.cells[row.level][row.driver];
    const StatsRace& r = row.race;
    ++c.races;
    // The field is three rivals and the human unless the race told otherwise.
    const int racers = r.racers > 0 ? r.racers : 4;
    // Places are stored from 0 and shown from 1, and a human who did not finish counts as last: of
    // 4 racers, place 2 becomes 3 and place -1 becomes 4.
    const int place = r.place >= 0 ? r.place + 1 : racers;
    c.wins += r.place == 0;
    c.last += place >= racers;
    // Only a sum for now, as are the coins. The closing loop divides both by the number of races.
    c.meanPlace += place;
    c.worstPlace = std::max(c.worstPlace, place);
    // Needs both finish times; a race without one of them is left out of the median. 61.0 s
    // against a rival's 62.5 s gives -1.5, so negative is ahead.
    if (r.humanTime >= 0 && r.bestRivalTime >= 0) gaps[row.level][row.driver].push_back(r.humanTime - r.bestRivalTime);
    c.coins += r.coins;
    c.longest = std::max(c.longest, r.gameSeconds);
    if (!r.vehicles.empty()) ++kinds[row.level][row.driver][r.vehicles];
    const std::string where = fmt::format("{} {} seed {}", levels[row.level], drivers[row.driver].name, row.seed);
    // A row gets one reason, the gravest first: a crash, then an exception, then running over the
    // cap.
    if (row.crashed) row.problem = "crashed: " + r.error;
    else if (!r.error.empty()) row.problem = "threw: " + r.error;
    else if (r.overCap)
      row.problem = fmt::format("still racing after {:.0f} s of game time (place {}{}{})", capSeconds,
                                r.place >= 0 ? std::to_string(r.place + 1) : "none", r.stillOut.empty() ? "" : "; ",
                                r.stillOut);
    // A problem text that the row already carried counts as well.
    if (!row.problem.empty()) {
      ++c.problems;
      s.problems.push_back(where + ": " + row.problem);
    }
  }
  for (std::size_t l = 0; l < levels.size(); ++l)
    for (std::size_t d = 0; d < drivers.size(); ++d) {
      StatsCell& c = s.cells[l][d];
      // A cell without races keeps its zeros instead of dividing by zero.
      if (c.races > 0) {
        c.meanPlace /= c.races;
        c.coins /= c.races;
      }
      // Left unset when no race had both times, which the table shows as "-" and the JSON as null.
      if (!gaps[l][d].empty()) c.medianGap = Median(gaps[l][d]);
      c.vehicles.assign(kinds[l][d].begin(), kinds[l][d].end());
      // The map hands the entries over by name, and the stable sort keeps that order among equal
      // counts: bike 2, kart 5, van 2 becomes kart, bike, van.
      std::stable_sort(c.vehicles.begin(), c.vehicles.end(), [](auto& a, auto& b) { return a.second > b.second; });
    }
  return s;
}

std::string FormatTable(const StatsSummary& s) {
  const auto& drivers = StatsDrivers();
  std::string out;
  out += "win: first place; place: mean and worst, 1-based (not finished counts as last); last: share finishing last;\n"
         "gap: median of the human's time minus the best rival's at the finish, s (negative: ahead);\n"
         "coins: mean per race; longest: the longest race, s of game time; vehicles: the kinds driven, most common first\n";
  for (std::size_t l = 0; l < s.levels.size(); ++l) {
    // Counts from 1 among the levels of this summary, so a run of one chosen level says "level 1
    // of 1" whatever its --level was.
    out += fmt::format("\n{} (level {} of {}, {} seeds)\n", s.levels[l], l + 1, s.levels.size(), s.seeds);
    // The widths here and in the row format below must match, or the columns drift apart.
    out += fmt::format("  {:<8} {:>5} {:>6} {:>6} {:>5} {:>7} {:>6} {:>8}  {}\n", "driver", "win", "place", "worst",
                       "last", "gap", "coins", "longest", "vehicles");
    for (std::size_t d = 0; d < drivers.size(); ++d) {
      const StatsCell& c = s.cells[l][d];
      out += fmt::format("  {:<8} {:>5} {:>6.2f} {:>6} {:>5} {:>7} {:>6.1f} {:>8.1f}  {}{}\n", drivers[d].name,
                         Percent(c.WinRate()), c.meanPlace, c.worstPlace, Percent(c.LastRate()),
                         c.medianGap ? fmt::format("{:+.2f}", *c.medianGap) : "-", c.coins, c.longest, Gates(c, 3),
                         c.problems ? fmt::format("  ({} went wrong)", c.problems) : "");
    }
  }
  if (!s.problems.empty()) {
    out += fmt::format("\n{} race{} went wrong:\n", s.problems.size(), s.problems.size() == 1 ? "" : "s");
    for (const std::string& p : s.problems) out += "  " + p + "\n";
  }
  return out;
}

engine::Json ToJson(const StatsSummary& s, const std::vector<StatsRow>& rows) {
  const auto& drivers = StatsDrivers();
  engine::Json levels = engine::Json::array();
  for (std::size_t l = 0; l < s.levels.size(); ++l) {
    engine::Json byDriver = engine::Json::object();
    for (std::size_t d = 0; d < drivers.size(); ++d) {
      const StatsCell& c = s.cells[l][d];
      engine::Json vehicles = engine::Json::object();
      for (const auto& [kinds, count] : c.vehicles) vehicles[kinds] = count;
      byDriver[drivers[d].name] = {{"races", c.races},
                                   {"wins", c.wins},
                                   {"winRate", c.WinRate()},
                                   {"meanPlace", c.meanPlace},
                                   {"worstPlace", c.worstPlace},
                                   {"lastRate", c.LastRate()},
                                   {"medianGap", c.medianGap ? engine::Json(*c.medianGap) : engine::Json()},
                                   {"coins", c.coins},
                                   {"longest", c.longest},
                                   {"vehicles", vehicles},
                                   {"problems", c.problems}};
    }
    // The index counts from 0 within this summary, and so does levelIndex in the races below.
    levels.push_back({{"name", s.levels[l]}, {"index", l}, {"drivers", byDriver}});
  }
  engine::Json races = engine::Json::array();
  for (const StatsRow& row : rows) {
    engine::Json r = RaceToJson(row.race);
    r["levelIndex"] = row.level;
    // Rows that Summarise passed over are written too, so the driver index is checked again before
    // it is used.
    r["driver"] = row.driver >= 0 && row.driver < static_cast<int>(drivers.size()) ? drivers[row.driver].name : "?";
    r["seed"] = row.seed;
    if (!row.problem.empty()) r["problem"] = row.problem;
    races.push_back(std::move(r));
  }
  engine::Json names = engine::Json::array();
  for (const auto& d : drivers) names.push_back(d.name);
  return {{"seeds", s.seeds},
          {"capSeconds", s.capSeconds},
          {"drivers", names},
          {"levels", levels},
          {"problems", s.problems},
          {"races", races}};
}

// Draws a group of bars per level, one bar per driver, as high as the driver's win rate. All
// positions are in pixels, with y growing downwards.
engine::PixelCanvas DrawChart(const StatsSummary& s) {
  using engine::Color;
  using engine::TextAlign;
  using engine::TextRun2D;
  const auto& drivers = StatsDrivers();
  const Color colours[] = {{0.16f, 0.62f, 0.32f, 1}, {0.98f, 0.60f, 0.12f, 1}, {0.55f, 0.58f, 0.64f, 1}};
  const Color ink{0.12f, 0.14f, 0.2f, 1}, grid{0.12f, 0.14f, 0.2f, 0.12f};
  // At least 1, so that an empty summary still gives a chart and step does not divide by zero.
  const int n = std::max<int>(1, static_cast<int>(s.levels.size()));
  const float left = 90, right = 30, top = 110, bottom = 80, group = 104;
  const int width = static_cast<int>(left + right + group * n);
  const int height = 560;
  engine::PixelCanvas canvas(std::max(width, 720), height, Color{0.98f, 0.98f, 0.97f, 1});
  // Measured from the canvas, which can be wider than the levels need: 3 levels ask for 432 pixels
  // but get 720, so the plot is 600 wide and step is 200 instead of 104.
  const float plotW = static_cast<float>(canvas.Width()) - left - right;
  const float plotH = static_cast<float>(height) - top - bottom;
  const float step = plotW / static_cast<float>(n);

  auto text = [&](const std::string& t, glm::vec4 rect, float size, TextAlign align, Color c, bool bold = false) {
    TextRun2D run;
    run.text = t;
    run.rect = rect;
    run.size = size;
    run.align = align;
    run.color = c;
    run.bold = bold;
    canvas.Text(run);
  };
  text(fmt::format("Win rate per level, {} seeds each", s.seeds), {left, 18, plotW, 36}, 26, TextAlign::Left, ink, true);
  // Legend under the title.
  float x = left;
  for (std::size_t d = 0; d < drivers.size(); ++d) {
    // The colours repeat after three, so a fourth driver would share the first one's unless the
    // list grows.
    canvas.FillRect({x, 68, 18, 18}, colours[d % 3]);
    text(drivers[d].name, {x + 26, 64, 120, 26}, 18, TextAlign::Left, ink);
    x += 150;
  }
  for (int pct = 0; pct <= 100; pct += 25) {
    // The plot is 370 pixels high, so the 25% line lies at 110 + 370 * 0.75 = 387.5.
    const float y = top + plotH * (1.0f - static_cast<float>(pct) / 100.0f);
    canvas.FillRect({left, y - 0.5f, plotW, 1.0f}, pct == 0 ? ink : grid);
    text(fmt::format("{}%", pct), {0, y - 12, left - 12, 24}, 16, TextAlign::Right, ink);
  }
  // Keeps 16 pixels of each group free and caps the width: a step of 104 with three drivers would
  // allow 29.3, so the bars are 26 wide.
  const float barW = std::min(26.0f, (step - 16) / static_cast<float>(drivers.size()));
  for (int l = 0; l < static_cast<int>(s.levels.size()); ++l) {
    const float gx = left + step * static_cast<float>(l);
    // Centres the bars in their group: with a step of 200 and three bars of 26, 61 pixels stay
    // free on each side.
    const float bx = gx + (step - barW * static_cast<float>(drivers.size())) * 0.5f;
    for (std::size_t d = 0; d < drivers.size(); ++d) {
      const StatsCell& c = s.cells[l][d];
      const float h = plotH * static_cast<float>(c.WinRate());
      const float x0 = bx + barW * static_cast<float>(d);
      // One pixel less on either side leaves a gap of 2 between neighbouring bars.
      canvas.FillRect({x0 + 1, top + plotH - h, barW - 2, h}, colours[d % 3]);
      // Sits just above the bar and is wider than it, to make room for "100". A win rate of 0 has
      // no visible bar, only this label.
      text(fmt::format("{:.0f}", 100.0 * c.WinRate()), {x0 - 6, top + plotH - h - 22, barW + 12, 20}, 13,
           TextAlign::Center, ink);
    }
    text(s.levels[l], {gx, top + plotH + 10, step, 26}, 16, TextAlign::Center, ink);
  }
  return canvas;
}

}  // namespace app
