// How much faster than real time the whole game runs headless: content
// loaded, the autopilot steering, racers on real physics, the level cycle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/PersistentData.h"
#include "game/foundations/views/Random.h"
#include "game/session/Session.h"

namespace {

void Headless_GameSecondsPerWallSecond(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  auto dir = std::filesystem::temp_directory_path() / "racer-bench-headless";
  std::filesystem::remove_all(dir);
  engine::PersistentData::SetDirectory(dir);
  Orbek::Random::Random::SetGlobalSeed(7);
  double game = 0, wall = 0;
  for (auto _ : state) {
    engine::Engine eng;
    Session s(eng, RACER_SOURCE_CONTENT_DIR);
    s.Start();
    auto t0 = std::chrono::steady_clock::now();
    s.PlayHeadless(1, 300.0);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game += eng.time().unscaledTime;
  }
  state.counters["game_s"] = game / static_cast<double>(state.iterations());
  state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
  engine::PersistentData::SetDirectory({});
  engine::Log::SetQuiet(false);
}
BENCHMARK(Headless_GameSecondsPerWallSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
