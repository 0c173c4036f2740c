// The event bus and the task runner at the sizes a race reaches and beyond.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/tasks/Task.h"

namespace {

struct BenchHit : Message {
  int power = 1;
};
struct BenchOther : Message {};
struct BenchSubscriber : engine::Component {
  long long received = 0;
};

// One send with N subscriptions, as game components make them (bound to
// their owner). Every tenth subscribes to another type, so the type test runs
// on both outcomes.
void EventBusSend(benchmark::State& state) {
  engine::Engine eng;
  const int n = static_cast<int>(state.range(0));
  std::vector<BenchSubscriber*> subscribers;
  for (int i = 0; i < n; ++i) {
    auto* s = eng.CreateObject("Subscriber")->AddComponent<BenchSubscriber>();
    subscribers.push_back(s);
    if (i % 10 == 9) EventBus::Subscribe<BenchOther>(s, [s](BenchOther&) { ++s->received; });
    else EventBus::Subscribe<BenchHit>(s, [s](BenchHit& m) { s->received += m.power; });
  }
  auto message = std::make_shared<BenchHit>();
  for (auto _ : state) {
    EventBus::Send(message);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(subscribers.front()->received);
}
BENCHMARK(EventBusSend)->Name("EventBus/Send")->Arg(10)->Arg(100);

engine::Sequence OneFrame() { co_yield engine::NextFrame; }

struct BenchHost : engine::Component {
  std::unique_ptr<Orbek::Tasks::Task<>> task;
  void OnCreate() override {
    task = std::make_unique<Orbek::Tasks::Task<>>(this, [] { return OneFrame(); }, Orbek::Tasks::Task<>::Ignore);
  }
};

// 1,000 tasks (each on its own host) run a one-frame sequence; one frame
// later all of them have finished.
void RoutinesStartFinish(benchmark::State& state) {
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  std::vector<BenchHost*> hosts;
  for (int i = 0; i < 1000; ++i) hosts.push_back(eng.CreateObject("Host")->AddComponent<BenchHost>());
  for (auto _ : state) {
    for (BenchHost* h : hosts) h->task->Run();
    eng.Frame();
  }
  if (eng.RunningRoutineCount() != 0) state.SkipWithError("routines did not finish");
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(RoutinesStartFinish)->Name("Routines/StartFinish1000")->Unit(benchmark::kMicrosecond);

// The engine's own scheduler under the same load, for comparison.
void EngineRoutinesStartFinish(benchmark::State& state) {
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  std::vector<BenchHost*> hosts;
  for (int i = 0; i < 1000; ++i) hosts.push_back(eng.CreateObject("Host")->AddComponent<BenchHost>());
  for (auto _ : state) {
    for (BenchHost* h : hosts) h->StartRoutine(OneFrame());
    eng.Frame();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(EngineRoutinesStartFinish)->Name("Routines/EngineStartFinish1000")->Unit(benchmark::kMicrosecond);

}  // namespace
