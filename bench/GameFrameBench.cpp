// The real game drawn at 720x1280 on this machine's GL: a level from
// content (argument: the stage; 0 is Track01, 2 is Track03 with flyers and
// tanks firing, 6 is Track07 with four rows of tanks and their blasts), its
// HUD and cameras, the autopilot racing. Reports the median and 99th
// percentile of whole frames (simulation, UI and drawing together), and
// the CPU time of the whole process per frame (the software renderer's
// threads included): the work itself, which a busy machine disturbs less.
#include <benchmark/benchmark.h>

#if __has_include(<linux/perf_event.h>)
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>
#define RACER_COUNT_INSTRUCTIONS 1
#endif

#include <algorithm>
#include <ctime>
#include <vector>

#include "bench/FrameTiming.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "game/session/Autopilot.h"
#include "game/session/Session.h"

namespace {

class InstructionCounter {
 public:
  InstructionCounter() {
#ifdef RACER_COUNT_INSTRUCTIONS
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    start_ = Now();
#endif
  }
  ~InstructionCounter() {
#ifdef RACER_COUNT_INSTRUCTIONS
    if (fd_ >= 0) close(fd_);
#endif
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  // Instructions since construction; 0 where they cannot be counted.
  double Read() const { return fd_ >= 0 ? static_cast<double>(Now() - start_) : 0.0; }

 private:
  long long Now() const {
    long long n = 0;
#ifdef RACER_COUNT_INSTRUCTIONS
    if (fd_ < 0 || read(fd_, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) n = 0;
#endif
    return n;
  }
  int fd_ = -1;
  long long start_ = 0;
};

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// `automatic`: the scene's resolution follows the frame governor, and the
// median of the scale it drew at is reported; otherwise the full window's.
void RenderGameLevel(benchmark::State& state, bool automatic) {
  bench::QuietRun quiet("racer-bench-frame");
  engine::Input::SetScreenSize(720, 1280);
  const int stage = static_cast<int>(state.range(0));
  if (stage > 0) StartAtStage(stage);
  engine::Engine eng;
  auto& rs = eng.Subsystem<engine::RenderSystem>();
  if (!rs.Open({.width = 720, .height = 1280, .vsync = false, .offscreen = true})) {
    state.SkipWithError(("no GL context: " + rs.LastError()).c_str());
    return;
  }
  Session game(eng, RACER_SOURCE_CONTENT_DIR);
  rs.SetRenderScale(automatic ? engine::RenderScale::Auto() : engine::RenderScale::Fixed(1.0f));
  eng.SetFixedFrameTime(1.0f / 60.0f);
  game.Start();
  Autopilot pilot;
  std::vector<float> scales;
  auto step = [&] {
    pilot.Step();
    eng.Frame();
    rs.Finish();
    scales.push_back(rs.SceneScale());
  };
  // Start-up scene, main scene, level, first glyphs; on a later level on
  // into the race, where the gates have handed out their kinds.
  const int warmUp = stage > 0 ? 90 + 300 : 90;
  for (int i = 0; i < warmUp; ++i) step();
  // Instructions retired by this thread (the software renderer's own
  // threads are not counted), where the kernel lets us count them: a figure
  // that the machine's load does not disturb, to compare two builds.
  InstructionCounter instructions;
  // The game's own thread (simulation, UI, handing the draws to GL and the
  // driver's vertex work), beside work_ms, the whole process.
  const double thread0 = ThreadCpuMs();
  bench::TimeFrames(state, 0, step);
  if (state.iterations() > 0)
    state.counters["thread_ms"] = (ThreadCpuMs() - thread0) / static_cast<double>(state.iterations());
  if (const double n = instructions.Read(); n > 0 && state.iterations() > 0)
    state.counters["Minstr"] = n / 1e6 / static_cast<double>(state.iterations());
  state.counters["draws"] = rs.Stats().drawCalls;
  state.counters["instances"] = rs.Stats().instances;
  state.counters["triangles"] = rs.Stats().triangles;
  if (automatic && state.iterations() > 0) {
    // The timed frames' only.
    std::vector<float> timed(scales.end() - static_cast<std::ptrdiff_t>(state.iterations()), scales.end());
    // How often the picture's sharpness changes: a scale that swings up and
    // down is seen as pumping, however good its median.
    int changes = 0;
    for (std::size_t i = 1; i < timed.size(); ++i) changes += timed[i] != timed[i - 1];
    state.counters["scale_changes"] = changes;
    std::sort(timed.begin(), timed.end());
    state.counters["scale_median"] = timed[timed.size() / 2];
    state.counters["scale_min"] = timed.front();
    // What the governor weighs a lower scale against (negative: never timed).
    state.counters["stretch_ms"] = rs.StretchSeconds() * 1000.0;
  }
}
BENCHMARK_CAPTURE(RenderGameLevel, Sharp, false)
    ->Name("Render/GameLevel720x1280")
    ->Arg(0)
    ->Arg(2)
    ->Arg(6)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
// The same with the scene's resolution following the frame governor.
BENCHMARK_CAPTURE(RenderGameLevel, Auto, true)
    ->Name("Render/GameLevelAuto720x1280")
    ->Arg(0)
    ->Arg(2)
    ->Arg(6)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
