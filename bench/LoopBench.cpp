// One engine frame over many live components.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"

namespace {

struct Ticker : engine::Component {
  float total = 0;
  void OnFrame() override { total += engine::Time::DeltaTime(); }
};

// 1,000 objects with one per-frame component each; one frame of 0.02 s (so
// one physics step too).
void LoopFrame(benchmark::State& state) {
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 1000; ++i) tickers.push_back(eng.CreateObject("Ticker")->AddComponent<Ticker>());
  eng.Frame();  // OnStart for all, outside the measurement
  for (auto _ : state) eng.Frame();
  benchmark::DoNotOptimize(tickers.front()->total);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(LoopFrame)->Name("Loop/Frame1000")->Unit(benchmark::kMicrosecond);

}  // namespace
