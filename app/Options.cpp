#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <utility>
#include <limits>
#include <regex>
#include <string>

#include "app/FlagChecks.h"
#include "engine/core/Application.h"

namespace app {

namespace {
constexpr const char* kSeeHelp = "Run 'racer --help' for the flags.\n";
}

std::optional<int> Parse(int argc, char** argv, Options& o) {
  CLI::App cli{"A racing game: steer by dragging, race three rivals to the finish.", "racer"};
  cli.set_version_flag("--version", std::string("racer ") + engine::Application::Version());
  std::string window;
  std::uint64_t seed = 0;
  int level = 0;
  // The help names each value by what it is (N, DIR, FILE) and says its
  // range in words, as the refusals do.
  auto range = [](auto lo, auto hi) { return fmt::format("{} to {}", lo, hi); };
  constexpr int kMaxRaces = 1000000, kMaxFrames = 1000000, kMaxStatsSeeds = 100000, kMaxJobs = 1024, kMaxFps = 1000;
  constexpr int kMaxStage = std::numeric_limits<int>::max();
  constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();
  cli.add_flag("--headless", o.headless, "No window: the autopilot plays as fast as the CPU allows");
  cli.add_option("--races", o.races, "Stop after N finished races, " + range(1, kMaxRaces) + " (headless default: 3)")
      ->check(WholeNumber(1, kMaxRaces));
  auto* seedOpt = cli.add_option("--seed", seed,
                                 "Seed every random generator, " + range(0, kMaxSeed) + ": the same seed, the same races")
                      ->check(WholeNumber<std::uint64_t>(0, kMaxSeed));
  cli.add_option("--data-dir", o.dataDir, "Folder for the save game and event queues");
  auto* levelOpt = cli.add_option("--level", level, "Start at this stage, " + range(0, kMaxStage) + " (0 is the first level)")
                       ->check(WholeNumber(0, kMaxStage));
  cli.add_option("--window", window, "Window size, each side 100 to 16384 pixels (default 540x960)");
  cli.add_option("--screenshot", o.screenshot, "Render --frames frames, write the last as a PNG file and exit");
  cli.add_option("--frames", o.frames, "Frames to render before the screenshot, " + range(1, kMaxFrames) + " (default 60)")
      ->check(WholeNumber(1, kMaxFrames));
  cli.add_flag("--check-content", o.checkContent, "Load every scene and template, report every error");
  auto* recordOpt = cli.add_flag("--record-check", o.recordCheck,
                                 "With --check-content: when the content passes, note it beside the program, so "
                                 "that this build's starts on the same content skip the check (the build does this)");
  cli.add_option("--content", o.contentDir, "The content folder (default: the one the game was built with)");
  // The window's sound, input and pacing.
  cli.add_flag("--mute", o.mute, "No sound this run (the saved volumes stay as they are)");
  cli.add_flag("--autopilot", o.autopilot, "In the window: the headless autopilot plays, at real speed");
  cli.add_flag("--tuning", o.tuning, "The tuning panel in a release build (development builds always show it)");
  int fps = 0;
  auto* fpsOpt = cli.add_option("--fps", fps,
                                "Frames a second at most, " + range(0, kMaxFps) +
                                    " (default: the display's vsync, or 60); 0 for no limit")
                     ->check(WholeNumber<int>(0, kMaxFps));
  std::string renderScale;
  cli.add_option("--render-scale", renderScale,
                 "The 3D scene's resolution: auto (lower while frames run late) or a share of the window's, 0.5 to 1 "
                 "(default: the Graphics setting); the UI is always sharp");
  cli.add_option("--ads", o.ads, "The ad service stand-in: fill (adverts show, the default), fail (requests fail) or "
                                 "none (no fill)")
      ->check(OneOf({"fill", "fail", "none"}));
  auto* statsOpt = cli.add_option("--stats", o.stats,
                                  fmt::format("Race statistics: every level with seeds 1 to N (N up to {}) for three "
                                              "drivers; writes stats.json and stats.png in the data folder, never a save",
                                              kMaxStatsSeeds))
                       ->check(WholeNumber(1, kMaxStatsSeeds));
  auto* jobsOpt = cli.add_option("--jobs", o.jobs,
                                 "Worker processes for --stats, " + range(1, kMaxJobs) + " (default: one per core)")
                      ->check(WholeNumber(1, kMaxJobs));
  std::string shard;
  auto* shardOpt = cli.add_option("--shard", shard,
                                  "With --stats: play the I-th of K equal slices of the races (I from 1 to K) and "
                                  "write a partial result for --stats-merge");
  cli.add_option("--stats-merge", o.statsMerge,
                 "Combine the partial results of --stats --shard runs into the table, stats.json and stats.png "
                 "one run would give")
      ->expected(1, -1);
  cli.add_option("--replay", o.replay,
                 "Play a recorded race again (a .replay file): headless, check that it comes to the recorded place "
                 "and time (exit 5 if not); in the window, watch it");
  CheckEveryFlag(cli);  // after every flag is added, before the names below replace the types it reads
  for (const auto& [flag, name] : std::initializer_list<std::pair<const char*, const char*>>{
           {"--races", "N"}, {"--seed", "S"}, {"--data-dir", "DIR"}, {"--level", "N"}, {"--window", "WxH"},
           {"--screenshot", "FILE"}, {"--frames", "N"}, {"--content", "DIR"}, {"--fps", "N"}, {"--render-scale", "auto|F"},
           {"--ads", "MODE"},
           {"--stats", "N"}, {"--jobs", "J"}, {"--shard", "I/K"}, {"--replay", "FILE"}})
    cli.get_option(flag)->type_name(name);
  cli.get_option("--stats-merge")->option_text("FILES");  // one or more
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string why = e.what();
    // CLI11's "--races: 1 required N missing" is a value left out.
    if (const std::size_t colon = why.find(": 1 required "); why.starts_with("--") && colon != std::string::npos &&
                                                               why.ends_with(" missing"))
      why = why.substr(0, colon) + " needs a value";
    // "--races: wants ..." reads better as "--races wants ...".
    if (const std::size_t colon = why.find(": "); why.starts_with("--") && colon != std::string::npos &&
                                                  (why.compare(colon + 2, 6, "wants ") == 0 ||
                                                   why.compare(colon + 2, 6, "needs ") == 0))
      why.replace(colon, 2, " ");
    std::fprintf(stderr, "racer: %s\n%s", why.c_str(), kSeeHelp);
    return 2;
  }
  if (*seedOpt) o.seed = seed;
  if (*fpsOpt) o.fps = fps;
  if (*levelOpt) o.level = level;
  if (!window.empty()) {
    std::smatch m;
    if (!std::regex_match(window, m, std::regex(R"((\d{1,9})x(\d{1,9}))"))) {
      std::fprintf(stderr, "racer: --window wants WIDTHxHEIGHT, e.g. 540x960, not '%s'\n%s", window.c_str(), kSeeHelp);
      return 2;
    }
    o.width = std::stoi(m[1]);
    o.height = std::stoi(m[2]);
    if (o.width < 100 || o.height < 100 || o.width > 16384 || o.height > 16384) {
      std::fprintf(stderr, "racer: --window wants each side from 100 to 16384 pixels, not '%s'\n%s", window.c_str(),
                   kSeeHelp);
      return 2;
    }
  }
  if (*shardOpt) {
    std::smatch m;
    constexpr int kMaxShards = 1000000;
    if (!std::regex_match(shard, m, std::regex(R"((\d{1,9})/(\d{1,9}))")) || std::stoi(m[1]) < 1 ||
        std::stoi(m[2]) > kMaxShards || std::stoi(m[1]) > std::stoi(m[2])) {
      std::fprintf(stderr, "racer: --shard wants I/K, the I-th of K slices with 1 <= I <= K <= %d (e.g. 3/8), not '%s'\n%s",
                   kMaxShards, shard.c_str(), kSeeHelp);
      return 2;
    }
    o.shard = std::stoi(m[1]);
    o.shards = std::stoi(m[2]);
    if (!*statsOpt) {
      std::fprintf(stderr, "racer: --shard is for --stats\n");
      return 2;
    }
  }
  if (!o.statsMerge.empty()) {
    // The partial results hold the runs' settings; a merge plays nothing.
    for (const char* flag : {"--stats", "--jobs", "--level", "--seed", "--races", "--screenshot", "--frames",
                             "--check-content", "--autopilot", "--headless"}) {
      if (cli.count(flag) > 0) {
        std::fprintf(stderr, "racer: --stats-merge combines the files it is given; drop %s\n", flag);
        return 2;
      }
    }
  }
  if (!renderScale.empty()) {
    float share = 0;
    std::size_t used = 0;
    try {
      share = std::stof(renderScale, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (renderScale == "auto") {
      o.renderScale = 0.0f;
    } else if (used == renderScale.size() && share >= 0.5f && share <= 1.0f) {
      o.renderScale = share;
    } else {
      std::fprintf(stderr, "racer: --render-scale wants auto or a share of the window from 0.5 to 1, not '%s'\n%s",
                   renderScale.c_str(), kSeeHelp);
      return 2;
    }
  }
  if (*recordOpt && !o.checkContent) {
    std::fprintf(stderr, "racer: --record-check is for --check-content\n");
    return 2;
  }
  if (*jobsOpt && !*statsOpt) {
    std::fprintf(stderr, "racer: --jobs is for --stats\n");
    return 2;
  }
  // Alone it would be ignored, and the window would play on past N frames.
  if (cli.count("--frames") > 0 && o.screenshot.empty() && !*statsOpt) {
    std::fprintf(stderr, "racer: --frames is for --screenshot\n");
    return 2;
  }
  if (*statsOpt) {
    // The statistics choose their own seeds, races and stages.
    for (const char* flag : {"--seed", "--races", "--screenshot", "--frames", "--check-content", "--autopilot"}) {
      if (cli.count(flag) > 0) {
        std::fprintf(stderr, "racer: --stats plays every level with seeds 1..N headless; drop %s\n", flag);
        return 2;
      }
    }
  }
  if (!o.replay.empty()) {
    // The recording decides the level, the seeds and the steering.
    for (const char* flag : {"--seed", "--races", "--level", "--stats", "--autopilot", "--check-content"}) {
      if (cli.count(flag) > 0) {
        std::fprintf(stderr, "racer: --replay plays the recorded race as it was; drop %s\n", flag);
        return 2;
      }
    }
  }
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 60;
  if (!o.screenshot.empty() && o.headless) {
    std::fprintf(stderr, "racer: --screenshot needs the renderer; drop --headless\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
