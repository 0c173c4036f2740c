// What a run pays before and between races: the start's content check (in
// full, as on content this build has not passed before, and remembered) and
// a level's load as the game loads it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

fs::path RecordFile() { return fs::temp_directory_path() / "racer-bench-startup" / "content-check.json"; }

void Startup_ContentCheck(benchmark::State& state) {
  const bool remembered = state.range(0) == 1;
  engine::Log::SetQuiet(true);
  fs::remove_all(RecordFile().parent_path());
  std::ostringstream report;
  const engine::content::StartCheck first = engine::content::CheckForStart(RACER_SOURCE_CONTENT_DIR, report, RecordFile());
  if (first.errors != 0 || first.pass.empty()) state.SkipWithError("the game's content did not pass");
  if (remembered) engine::content::RememberPass(RecordFile(), first.pass);
  for (auto _ : state) {
    std::ostringstream r;
    const engine::content::StartCheck check =
        engine::content::CheckForStart(RACER_SOURCE_CONTENT_DIR, r, remembered ? RecordFile() : fs::path());
    benchmark::DoNotOptimize(check.errors);
  }
  fs::remove_all(RecordFile().parent_path());
  engine::Log::SetQuiet(false);
}
BENCHMARK(Startup_ContentCheck)->ArgName("remembered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Track01 loaded over the one before it and its first frame run: its
// objects built, woken and started, the earlier copy's taken down, its file
// read once per run as in the game.
void Startup_LevelLoad(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::Engine eng;
  engine::content::Install(eng, RACER_SOURCE_CONTENT_DIR);
  for (auto _ : state) {
    eng.LoadScene("scenes/Track01.scene.json");
    eng.Frame(1.0f / 60.0f);
  }
  engine::Log::SetQuiet(false);
}
BENCHMARK(Startup_LevelLoad)->Unit(benchmark::kMillisecond);

}  // namespace
