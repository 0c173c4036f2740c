#pragma once
// What the frame benchmarks share: a quiet, seeded run on a throw-away data
// folder, and timing each benchmark iteration as one frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persist/PersistentData.h"
#include "game/foundations/views/Random.h"

namespace bench {

// No log lines, a fresh data folder in the temporary directory, seed 11;
// all put back afterwards.
struct QuietRun {
  explicit QuietRun(const char* folder) {
    engine::Log::SetQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(dir);
    engine::PersistentData::SetDirectory(dir);
    Orbek::Random::Random::SetGlobalSeed(11);
  }
  ~QuietRun() {
    engine::PersistentData::SetDirectory({});
    engine::Log::SetQuiet(false);
  }
  QuietRun(const QuietRun&) = delete;
  QuietRun& operator=(const QuietRun&) = delete;
};

// The whole process's CPU time: the software renderer's threads included.
inline double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Runs `warmup` frames, then times each of the benchmark's iterations as one
// frame: median_ms and p99_ms of wall time, and work_ms, the CPU time per
// frame, which a busy machine disturbs less.
template <class Step>
void TimeFrames(benchmark::State& state, int warmup, Step step) {
  for (int i = 0; i < warmup; ++i) step();
  std::vector<double> ms;
  const double cpu0 = ProcessCpuMs();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double cpuMs = ProcessCpuMs() - cpu0;
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
  };
  state.counters["median_ms"] = pct(0.5);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["work_ms"] = cpuMs / static_cast<double>(ms.size());
}

}  // namespace bench
