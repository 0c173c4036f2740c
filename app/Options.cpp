#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <limits>
#include <regex>

#include "app/FlagChecks.h"
#include "engine/core/Application.h"

namespace app {

std::optional<int> Parse(int argc, char** argv, Options& o) {
  CLI::App cli{"A racing game: steer by dragging, race three rivals to the finish.", "racer"};
  cli.set_version_flag("--version", std::string("racer ") + engine::Application::Version());
  std::string window;
  std::uint64_t seed = 0;
  int level = 0;
  cli.add_flag("--headless", o.headless, "No window: the autopilot plays as fast as the CPU allows");
  cli.add_option("--races", o.races, "Stop after N finished races (headless default: 3)")
      ->check(WholeNumber(1, 1000000));
  auto* seedOpt = cli.add_option("--seed", seed, "Seed for every random generator (same seed, same races)")
                      ->check(WholeNumber<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
  cli.add_option("--data-dir", o.dataDir, "Folder for the save game and event queues");
  auto* levelOpt = cli.add_option("--level", level, "Start at this stage (0 is the first level)")
                       ->check(WholeNumber(0, std::numeric_limits<int>::max()));
  cli.add_option("--window", window, "Window size WxH, e.g. 540x960");
  cli.add_option("--screenshot", o.screenshot, "Write frame N (see --frames) as a PNG file and exit");
  cli.add_option("--frames", o.frames, "Frames to render before the screenshot")->check(WholeNumber(1, 1000000));
  cli.add_flag("--check-content", o.checkContent, "Load every scene and template, report every error");
  cli.add_option("--content", o.contentDir, "The content folder (default: the one the game was built with)");
  // The window's sound, input and pacing.
  cli.add_flag("--mute", o.mute, "No sound this run (the saved volumes stay as they are)");
  cli.add_flag("--autopilot", o.autopilot, "In the window: the headless autopilot plays, at real speed");
  cli.add_flag("--tuning", o.tuning, "The tuning panel in a release build (development builds always show it)");
  int fps = 0;
  auto* fpsOpt = cli.add_option("--fps", fps, "Frames a second at most (default: the display's vsync, or 60); 0 for no limit")
                     ->check(WholeNumber<int>(0, 1000));
  cli.add_option("--ads", o.ads, "The ad service stand-in: fill (adverts show), fail (requests fail) or none (no fill)")
      ->check(CLI::IsMember({"fill", "fail", "none"}));
  auto* statsOpt = cli.add_option("--stats", o.stats,
                                  "Race statistics: every level with seeds 1..N for three drivers; "
                                  "writes stats.json and stats.png in the data folder, never a save")
                       ->check(WholeNumber(1, 100000));
  auto* jobsOpt = cli.add_option("--jobs", o.jobs, "Worker processes for --stats (default: one per core)")
                      ->check(WholeNumber(1, 1024));
  CheckEveryFlag(cli);  // after every flag is added
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string why = e.what();
    // "--races: wants ..." reads better as "--races wants ...".
    if (const std::size_t colon = why.find(": "); why.starts_with("--") && colon != std::string::npos &&
                                                  (why.compare(colon + 2, 6, "wants ") == 0 ||
                                                   why.compare(colon + 2, 6, "needs ") == 0))
      why.replace(colon, 2, " ");
    std::fprintf(stderr, "racer: %s\nRun 'racer --help' for the flags.\n", why.c_str());
    return 2;
  }
  if (*seedOpt) o.seed = seed;
  if (*fpsOpt) o.fps = fps;
  if (*levelOpt) o.level = level;
  if (!window.empty()) {
    std::smatch m;
    if (!std::regex_match(window, m, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
      std::fprintf(stderr, "racer: --window wants WIDTHxHEIGHT, e.g. 540x960, not '%s'\n", window.c_str());
      return 2;
    }
    o.width = std::stoi(m[1]);
    o.height = std::stoi(m[2]);
    if (o.width < 100 || o.height < 100 || o.width > 16384 || o.height > 16384) {
      std::fprintf(stderr, "racer: --window wants each side from 100 to 16384 pixels, not '%s'\n", window.c_str());
      return 2;
    }
  }
  if (*jobsOpt && !*statsOpt) {
    std::fprintf(stderr, "racer: --jobs is for --stats\n");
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
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 60;
  if (!o.screenshot.empty() && o.headless) {
    std::fprintf(stderr, "racer: --screenshot needs the renderer; drop --headless\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
