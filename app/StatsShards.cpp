#include "app/StatsShards.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "engine/persist/FileAccess.h"

namespace app {
namespace {

constexpr const char* kKind = "racer --stats part";
constexpr int kVersion = 1;

std::uint64_t SliceStart(std::uint64_t total, int shard, int shards) {
  return total * static_cast<std::uint64_t>(shard - 1) / static_cast<std::uint64_t>(shards);
}

[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error(what); }

template <class T>
T Field(const engine::Json& j, const char* name) {
  if (!j.contains(name)) Bad(fmt::format("no \"{}\"", name));
  try {
    return j.at(name).get<T>();
  } catch (const engine::Json::exception&) {
    Bad(fmt::format("\"{}\" is not what a partial result holds there", name));
  }
}

}  // namespace

std::string PartFileName(int shard, int shards) { return fmt::format("stats-part-{}-of-{}.json", shard, shards); }

std::vector<StatsJob> SliceJobs(const std::vector<StatsJob>& jobs, int seeds, int shard, int shards) {
  const auto perJob = static_cast<std::uint64_t>(seeds);
  const std::uint64_t total = jobs.size() * perJob;
  const std::uint64_t from = SliceStart(total, shard, shards), to = SliceStart(total, shard + 1, shards);
  std::vector<StatsJob> out;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::uint64_t first = std::max(from, i * perJob), last = std::min(to, (i + 1) * perJob);
    if (first >= last) continue;
    StatsJob j = jobs[i];
    j.firstSeed = first - i * perJob + 1;
    j.lastSeed = last - i * perJob;
    out.push_back(j);
  }
  return out;
}

std::string ContentFingerprint(const std::string& contentRoot) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(contentRoot, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), contentRoot).generic_string());
  std::sort(files.begin(), files.end());
  // FNV-1a over each name and its bytes: a tag, not a defence.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  for (const std::string& f : files) {
    mix(f);
    try {
      mix(engine::FileAccess::ReadAll(fs::path(contentRoot) / f, 64u << 20).value_or(""));
    } catch (const std::exception&) {
      mix("?");
    }
  }
  return fmt::format("{:016x}", h);
}

engine::Json PartToJson(const StatsPart& p) {
  const auto& drivers = StatsDrivers();
  engine::Json races = engine::Json::array();
  for (const StatsRow& row : p.rows) {
    engine::Json r = RaceToJson(row.race);
    r["levelIndex"] = row.level;
    r["driver"] = row.driver >= 0 && row.driver < static_cast<int>(drivers.size()) ? drivers[row.driver].name : "?";
    r["seed"] = row.seed;
    if (row.crashed) r["crashed"] = true;
    races.push_back(std::move(r));
  }
  return {{"kind", kKind},     {"version", kVersion},       {"shard", p.shard},   {"shards", p.shards},
          {"seeds", p.seeds},  {"capSeconds", p.capSeconds}, {"levels", p.levels}, {"build", p.build},
          {"content", p.content}, {"races", races}};
}

StatsPart PartFromJson(const engine::Json& j) {
  if (!j.is_object() || j.value("kind", "") != kKind) Bad("not a partial result of racer --stats --shard");
  if (Field<int>(j, "version") != kVersion)
    Bad(fmt::format("a partial result of version {}; this racer reads version {}", Field<int>(j, "version"), kVersion));
  StatsPart p;
  p.shard = Field<int>(j, "shard");
  p.shards = Field<int>(j, "shards");
  p.seeds = Field<int>(j, "seeds");
  p.capSeconds = Field<double>(j, "capSeconds");
  p.levels = Field<std::vector<std::string>>(j, "levels");
  p.build = Field<std::string>(j, "build");
  p.content = Field<std::string>(j, "content");
  if (p.shards < 1 || p.shard < 1 || p.shard > p.shards) Bad(fmt::format("shard {} of {} is no slice", p.shard, p.shards));
  if (p.seeds < 1 || p.levels.empty()) Bad("no races to hold");
  if (!j.contains("races") || !j["races"].is_array()) Bad("no \"races\" list");
  const engine::Json& races = j["races"];
  const auto& drivers = StatsDrivers();
  for (std::size_t i = 0; i < races.size(); ++i) {
    const engine::Json& r = races[i];
    try {
      if (!r.is_object()) Bad("not a race");
      StatsRow row;
      row.race = RaceFromJson(r);
      row.level = Field<int>(r, "levelIndex");
      const std::string driver = Field<std::string>(r, "driver");
      row.driver = -1;
      for (std::size_t d = 0; d < drivers.size(); ++d)
        if (drivers[d].name == driver) row.driver = static_cast<int>(d);
      row.seed = Field<std::uint64_t>(r, "seed");
      row.crashed = r.value("crashed", false);
      if (row.level < 0 || row.level >= static_cast<int>(p.levels.size())) Bad("a level the run does not have");
      if (row.driver < 0) Bad(fmt::format("no driver '{}'", driver));
      if (row.seed < 1 || row.seed > static_cast<std::uint64_t>(p.seeds)) Bad("a seed outside the run's");
      p.rows.push_back(std::move(row));
    } catch (const std::exception& e) {
      Bad(fmt::format("races[{}]: {}", i, e.what()));
    } catch (...) {
      Bad(fmt::format("races[{}]: not a race", i));
    }
  }
  return p;
}

StatsPart MergeParts(const std::vector<std::pair<std::string, StatsPart>>& parts) {
  if (parts.empty()) Bad("no partial results to merge");
  const StatsPart& first = parts.front().second;
  const std::string& firstFile = parts.front().first;
  StatsPart out = first;
  out.rows.clear();
  out.shard = 1;
  std::map<int, std::string> seen;  // shard -> file
  const std::size_t drivers = StatsDrivers().size();
  const std::uint64_t perLevel = drivers * static_cast<std::uint64_t>(first.seeds);
  const std::uint64_t total = first.levels.size() * perLevel;
  for (const auto& part : parts) {
    // Named references, not a structured binding: the web toolchain's clang
    // does not let a lambda capture those.
    const std::string& file = part.first;
    const StatsPart& p = part.second;
    auto differs = [&](const char* what, const std::string& mine, const std::string& theirs) {
      Bad(fmt::format("{}: not of the same run as {}: {} {} there, {} here", file, firstFile, what, theirs, mine));
    };
    if (p.shards != first.shards) differs("cut in", fmt::format("{} slices", p.shards), fmt::format("{} slices", first.shards));
    if (p.seeds != first.seeds) differs("seeds", std::to_string(p.seeds), std::to_string(first.seeds));
    if (p.levels != first.levels)
      differs("levels", fmt::format("{}", fmt::join(p.levels, ", ")), fmt::format("{}", fmt::join(first.levels, ", ")));
    if (p.capSeconds != first.capSeconds)
      differs("cap", fmt::format("{} s", p.capSeconds), fmt::format("{} s", first.capSeconds));
    if (p.build != first.build) differs("build", p.build, first.build);
    if (p.content != first.content) differs("content", p.content, first.content);
    if (auto [it, fresh] = seen.emplace(p.shard, file); !fresh)
      Bad(fmt::format("{}: shard {} of {} again (also {})", file, p.shard, p.shards, it->second));
    // Its own slice, every race of it, each once.
    const std::uint64_t from = SliceStart(total, p.shard, p.shards), to = SliceStart(total, p.shard + 1, p.shards);
    std::set<std::uint64_t> tasks;
    for (const StatsRow& r : p.rows) {
      const std::uint64_t task = static_cast<std::uint64_t>(r.level) * perLevel +
                                 static_cast<std::uint64_t>(r.driver) * static_cast<std::uint64_t>(first.seeds) +
                                 (r.seed - 1);
      const std::string race = fmt::format("{} {} seed {}", first.levels[static_cast<std::size_t>(r.level)],
                                           StatsDrivers()[static_cast<std::size_t>(r.driver)].name, r.seed);
      if (task < from || task >= to)
        Bad(fmt::format("{}: {} is not a race of shard {} of {}", file, race, p.shard, p.shards));
      if (!tasks.insert(task).second) Bad(fmt::format("{}: {} is there twice", file, race));
    }
    if (tasks.size() != to - from)
      Bad(fmt::format("{}: holds {} of the {} races of shard {} of {} (cut short?)", file, tasks.size(), to - from,
                      p.shard, p.shards));
    out.rows.insert(out.rows.end(), p.rows.begin(), p.rows.end());
  }
  std::vector<int> missing;
  for (int s = 1; s <= first.shards; ++s)
    if (!seen.count(s)) missing.push_back(s);
  if (!missing.empty())
    Bad(fmt::format("shard{} {} of {} missing: every slice of the run is needed", missing.size() == 1 ? "" : "s",
                    fmt::join(missing, ", "), first.shards));
  return out;
}

}  // namespace app
