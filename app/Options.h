#pragma once
// Command line of the game executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  int races = 0;                       // --races N (1 or more); 0: not given (headless stops after 3)
  std::optional<std::uint64_t> seed;   // every random generator derives from it
  std::string dataDir;                 // empty: the platform default
  std::optional<int> level;            // start at this stage
  int width = 540, height = 960;       // window size
  std::string screenshot;              // write frame `frames` as PNG and exit
  int frames = 0;
  bool checkContent = false;
  bool recordCheck = false;            // with checkContent: a pass is noted beside the program (the build does this)
  std::string contentDir;              // where content/ is; empty: next to the executable or the source tree
  float frameTime = 1.0f / 60.0f;      // fixed frame time of headless runs

  // ---- the window's sound, input and pacing ----
  bool mute = false;                   // no sound this run (the saved volumes stay)
  bool autopilot = false;              // the window plays itself, at real speed
  bool tuning = false;                 // the tuning panel in a release build (development builds always have it)
  std::optional<int> fps;              // frame cap: where vsync does not hold (default 60), or always when given; 0 none
  std::optional<float> renderScale;    // --render-scale: the 3D scene's share of the window, 0.5..1; 0 for auto

  // ---- the ad service stand-in ----
  std::string ads = "fill";            // fill, fail or none

  // ---- recordings ----
  std::string replay;                  // --replay FILE: play a recorded race again (headless: check it)

  // ---- race statistics ----
  int stats = 0;                       // --stats N: race statistics over seeds 1..N; 0 is off
  int jobs = 0;                        // worker processes for --stats; 0: one per core
  int shard = 0, shards = 0;           // --shard I/K: play the I-th of K slices (1-based); 0: the whole run
  std::vector<std::string> statsMerge; // --stats-merge FILES...: combine partial results
};

// Parses argv. On --help or --version prints and returns the exit code 0;
// on a wrong flag prints a clear message and returns 2. Otherwise nullopt.
std::optional<int> Parse(int argc, char** argv, Options& out);

}  // namespace app
