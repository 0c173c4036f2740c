// The sound's share of the game: the mixer's buffer (the device thread's
// work, with the master limiter) at a race's busiest, and making the whole
// sound bank at start-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "game/sound/GameSounds.h"

namespace {

// One device buffer of 1024 frames with the music, the hum and N one-shots
// playing, loud enough for the limiter to work.
void MixerRender(benchmark::State& state) {
  engine::Engine eng;
  auto& audio = eng.Subsystem<engine::AudioSystem>();
  GameSounds::RegisterAll();
  engine::Mixer m;
  m.Play(audio.Clip("music"), {.volume = 1, .loop = true, .bus = engine::SoundBus::Music});
  m.Play(audio.Clip("engine"), {.volume = 1, .pitch = 1.4f, .loop = true});
  const char* shots[] = {"crash", "boost", "coin", "bump", "wallBreak"};
  for (int i = 0; i < state.range(0); ++i) m.Play(audio.Clip(shots[i % 5]), {.volume = 1, .loop = true});
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    m.Render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(MixerRender)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// Every sound the game names, synthesised and levelled, as a start does.
void MakeSoundBank(benchmark::State& state) {
  for (auto _ : state) {
    engine::Engine eng;
    auto& audio = eng.Subsystem<engine::AudioSystem>();
    GameSounds::RegisterAll();
    for (const std::string& name : audio.Names()) benchmark::DoNotOptimize(audio.Clip(name));
  }
}
BENCHMARK(MakeSoundBank)->Unit(benchmark::kMillisecond);

}  // namespace
