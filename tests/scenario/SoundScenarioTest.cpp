// The game's sound on real content: a race played by the autopilot, mixed
// through SDL's disk driver (what the speakers would get, written to a
// file in real time), with the music turned down so only the race itself
// can make the recording loud.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/platform/Platform.h"
#include "game/foundations/views/Random.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/session/Session.h"

namespace {

namespace fs = std::filesystem;

TEST(SoundScenario, ARaceMixedToTheDiskDriverIsNotSilent) {
  engine::TemporaryDataDirectory data;
  fs::create_directories(data.Path());
  const std::string file = (data.Path() / "race-sound.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  Orbek::Random::Random::SetGlobalSeed(5);
  engine::Input::Reset();
  engine::Input::SetScreenSize(540, 960);
  std::set<std::string> asked;
  std::uint64_t raceFrom = 0, raceTo = 0;
  {
    engine::Engine eng;
    Session game(eng, RACER_SOURCE_CONTENT_DIR);
    auto& audio = eng.Subsystem<engine::AudioSystem>();
    auto& platform = eng.Subsystem<engine::Platform>();
    // The disk driver is part of every SDL build: without it, a failure.
    const bool open = platform.OpenAudio(audio);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(open) << "SDL's disk audio driver did not open";
    audio.SetMusicVolume(0.0f);
    audio.requested.Add([&](const std::string& name) { asked.insert(name); });
    eng.SetFixedFrameTime(1.0f / 60.0f);
    game.Start();
    Autopilot pilot;
    auto racing = [&] {
      auto* human = eng.FindObjectOfType<PlayerController>();
      auto* player = human ? human->GetComponent<Player>() : nullptr;
      return player && player->IsPlaying();
    };
    // Up to the start, as fast as it goes.
    for (int i = 0; i < 60 * 20 && !racing(); ++i) {
      pilot.Step();
      eng.Frame();
    }
    ASSERT_TRUE(racing()) << "the race never started";
    // Then a second and a half of the race in step with the device, which
    // plays in real time. Counted in frames, not on the clock: on a busy
    // machine the frames come late, and a race that had only got through
    // half of them would hum at half its speed.
    raceFrom = audio.SharedMixer()->RenderedFrames();
    auto next = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 90; ++frame) {
      pilot.Step();
      eng.Frame();
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    raceTo = audio.SharedMixer()->RenderedFrames();
    platform.CloseAudio();
  }
  EXPECT_TRUE(asked.count("engine")) << "no engine hum was asked for";
  EXPECT_TRUE(asked.count("music"));

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* samples = reinterpret_cast<const float*>(bytes.data());
  const std::size_t frames = bytes.size() / (2 * sizeof(float));
  ASSERT_GE(frames, raceTo - 4096) << "the device wrote less than the mixer made";
  ASSERT_GT(raceTo, raceFrom + 44100 / 2) << "under half a second of the race was mixed";
  double sum = 0;
  const std::size_t to = std::min<std::size_t>(frames, raceTo);
  for (std::size_t i = raceFrom; i < to; ++i) sum += static_cast<double>(samples[2 * i]) * samples[2 * i];
  const double rms = std::sqrt(sum / static_cast<double>(to - raceFrom));
  std::printf("[sound] the race's left channel: rms %.4f over %.2f s\n", rms, (to - raceFrom) / 44100.0);
  EXPECT_GT(rms, 0.03) << "the race is (nearly) silent";
  EXPECT_LT(rms, 0.7) << "the race is far too loud";
}

}  // namespace
