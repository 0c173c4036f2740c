// Pool: what one blast or shot costs to bring in and take out again on the
// first level as it stands at the start (every piece of the level loaded),
// with pools (taken from its pool, given back at the end of the frame) and
// without (built from its template, destroyed).
//
//   Pool/Cycle/<template>/pooled:0|1   real time per copy in and out
#include <benchmark/benchmark.h>

#include <string>

#include "bench/FrameTiming.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Template.h"
#include "game/session/Session.h"

namespace {

void Cycle(benchmark::State& state, const char* path) {
  const bool pooled = state.range(0) != 0;
  bench::QuietRun quiet("racer-bench-pool");
  engine::ObjectPools::SetEnabled(pooled);
  engine::Engine eng;
  Session game(eng, RACER_SOURCE_CONTENT_DIR);
  eng.SetFixedFrameTime(eng.time().fixedDeltaTime);
  bool loaded = false;
  game.onLevelLoaded = [&](const std::string&, int) { loaded = true; };
  game.Start();
  for (int i = 0; i < 600 && !loaded; ++i) eng.Frame();
  eng.Frame();
  const auto tmpl = engine::ObjectTemplate::Load(path);
  const glm::vec3 at(0, 20, 30);
  const glm::quat still(1, 0, 0, 0);
  for (auto _ : state) {
    engine::GameObject* copy = engine::ObjectPools::Take(tmpl, at, still);
    eng.Destroy(copy);
    eng.FlushDestruction();
  }
  engine::ObjectPools::SetEnabled(true);
  std::size_t objects = 0;
  for (int i = 0; i < eng.SceneCount(); ++i)
    if (const engine::SceneData* s = eng.FindSceneData(eng.GetSceneAt(i).handle())) objects += s->objects.size();
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK_CAPTURE(Cycle, Explosion, "templates/fx/Explosion.json")->Name("Pool/Cycle/Explosion")->ArgName("pooled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cycle, ObstacleDebris, "templates/fx/ObstacleDebris.json")->Name("Pool/Cycle/ObstacleDebris")->ArgName("pooled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cycle, Shell, "templates/projectiles/Shell.json")->Name("Pool/Cycle/Shell")->ArgName("pooled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
