#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Loudness.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "game/sound/GameSounds.h"
#include "game/sound/RaceSounds.h"
#include "game/settings/Settings.h"

namespace {

// Every sound the game names is made, is audible and does not clip; the
// loops meet themselves without a click; the same recipe makes the same
// samples.
TEST(GameSounds, EverySoundIsAudibleAndTheLoopsAreSeamless) {
  engine::Engine eng;
  auto& audio = eng.Subsystem<engine::AudioSystem>();
  GameSounds::RegisterAll();
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
    bool loop;
  } cases[] = {{"engine", 1, 1, true},   {"boost", 0.5f, 1, false},   {"coin", 0.2f, 0.6f, false},
               {"crash", 0.3f, 0.8f, false}, {"bump", 0.1f, 0.4f, false}, {"wallBreak", 0.5f, 1.2f, false},
               {"click", 0.02f, 0.1f, false}, {"win", 1, 2, false},      {"lose", 1, 2, false},
               {"music", 8, 8, true}};
  EXPECT_EQ(audio.Names().size(), std::size(cases));
  for (const Case& c : cases) {
    auto clip = audio.Clip(c.name);
    ASSERT_TRUE(clip) << c.name;
    EXPECT_GE(clip->Seconds(), c.minSeconds - 1e-3) << c.name;
    EXPECT_LE(clip->Seconds(), c.maxSeconds + 1e-3) << c.name;
    float peak = 0;
    double sum = 0;
    for (float s : clip->samples) {
      ASSERT_TRUE(std::isfinite(s)) << c.name;
      peak = std::max(peak, std::abs(s));
      sum += static_cast<double>(s) * s;
    }
    EXPECT_LE(peak, 1.0f) << c.name;
    EXPECT_GT(std::sqrt(sum / static_cast<double>(clip->Length())), 0.03) << c.name;
    const float last = clip->samples.back(), first = clip->samples.front();
    if (c.loop) {
      // Across the seam the wave moves no more than it does between its own neighbours.
      float largest = 0;
      for (std::size_t i = 1; i < clip->Length(); ++i) largest = std::max(largest, std::abs(clip->samples[i] - clip->samples[i - 1]));
      EXPECT_LE(std::abs(first - last), largest) << c.name;
    } else {
      EXPECT_NEAR(last, 0.0f, 1e-3) << c.name << " ends in silence";
    }
  }
  engine::Engine other;
  GameSounds::RegisterAll();
  EXPECT_EQ(other.Subsystem<engine::AudioSystem>().Clip("wallBreak")->samples, audio.Clip("wallBreak")->samples);
}

// ---- how the game's sounds are heard together --------------------------------------

struct Voice {
  const char* sound;
  float volume;
  bool loop = false;
  double at = 0;      // seconds into the mix
  float pitch = 1;
};

// The left channel of the mixer's output for `seconds`, the voices started
// at their times, as the game plays them: the music on its bus, and both
// buses at the settings a new player has.
std::vector<float> Mix(engine::AudioSystem& audio, std::vector<Voice> voices, double seconds,
                       float* lowestLimiterGain = nullptr) {
  engine::Mixer m;
  const SettingsValues settings;
  m.SetBusVolume(engine::SoundBus::Sound, settings.soundVolume);
  m.SetBusVolume(engine::SoundBus::Music, settings.musicVolume);
  constexpr int kChunk = 441;  // 10 ms
  std::vector<float> out, chunk(2 * kChunk);
  float lowest = 1;
  for (int n = 0; n * kChunk < seconds * engine::Mixer::kSampleRate; ++n) {
    const double now = static_cast<double>(n) * kChunk / engine::Mixer::kSampleRate;
    for (Voice& v : voices)
      if (v.sound && v.at <= now + 1e-9) {
        m.Play(audio.Clip(v.sound), {.volume = v.volume, .pitch = v.pitch, .loop = v.loop,
                                     .bus = v.sound == std::string("music") ? engine::SoundBus::Music
                                                                            : engine::SoundBus::Sound});
        v.sound = nullptr;
      }
    m.Render(chunk.data(), kChunk);
    for (int i = 0; i < kChunk; ++i) out.push_back(chunk[2 * static_cast<std::size_t>(i)]);
    lowest = std::min(lowest, m.LimiterGain());
  }
  if (lowestLimiterGain) *lowestLimiterGain = lowest;
  return out;
}

class GameMixTest : public ::testing::Test {
 protected:
  GameMixTest() { GameSounds::RegisterAll(); }
  engine::Engine eng;
  engine::AudioSystem& audio = eng.Subsystem<engine::AudioSystem>();
  RaceSounds race;  // the volumes the race plays at
};

// Nothing the player hears is much louder than the race itself: the win and
// loss stingers over the music turned down, the screens after them, and
// each of a race's moments on its own sit within a few loudness units of
// the race's music and hum.
TEST_F(GameMixTest, TheRaceTheStingersAndTheScreensAreHeardAtOneLevel) {
  using engine::loudness::Integrated;
  using engine::loudness::MomentaryMax;
  const float raceLevel =
      Integrated(Mix(audio, {{"music", race.musicVolume, true}, {"engine", race.engineVolume, true}}, 8.0));
  const float screens = Integrated(Mix(audio, {{"music", race.musicAfterFinish, true}}, 8.0));
  struct Case {
    const char* what;
    float level;
    float below, above;  // how far under and over the race it may be
  } cases[] = {
      {"win stinger", MomentaryMax(Mix(audio, {{"music", race.musicAfterFinish, true}, {"win", 1}}, 2.0)), 3, 3},
      {"loss stinger", MomentaryMax(Mix(audio, {{"music", race.musicAfterFinish, true}, {"lose", 1}}, 2.0)), 3, 3},
      {"the screens' music", screens, 4, 1},
      {"a boost", MomentaryMax(Mix(audio, {{"boost", 1}}, 1.0)), 5, 4},
      {"a crate", MomentaryMax(Mix(audio, {{"crash", 1}}, 1.0)), 5, 4},
      {"a knock", MomentaryMax(Mix(audio, {{"bump", 0.9f}}, 1.0)), 5, 4},
      {"a wall", MomentaryMax(Mix(audio, {{"wallBreak", 1}}, 1.0)), 5, 4},
      {"a coin", MomentaryMax(Mix(audio, {{"coin", 0.8f}}, 1.0)), 5, 4},
  };
  EXPECT_NEAR(raceLevel, -20.0f, 2.0f) << "the race itself";
  for (const Case& c : cases) {
    EXPECT_GE(c.level, raceLevel - c.below) << c.what << " at " << c.level << " LUFS, the race at " << raceLevel;
    EXPECT_LE(c.level, raceLevel + c.above) << c.what << " at " << c.level << " LUFS, the race at " << raceLevel;
  }
}

// A race at its loudest (the music and the hum at full speed, every kind of
// moment at once, both stingers on top) never reaches the ceiling, let
// alone full scale; in an ordinary busy moment the limiter only rounds off
// the thuds' peaks.
TEST_F(GameMixTest, ALoudRaceNeverClips) {
  std::vector<Voice> loud = {{"music", 1, true}, {"engine", 1, true, 0, race.maxPitch}, {"win", 1, false, 0.5},
                             {"lose", 1, false, 0.6}};
  for (int i = 0; i < 6; ++i) {
    const double t = 0.2 * i;
    for (const char* s : {"crash", "bump", "boost", "wallBreak", "coin", "click"}) loud.push_back({s, 1, false, t});
  }
  float lowest = 1;
  const std::vector<float> out = Mix(audio, loud, 3.0, &lowest);  // at the default settings: louder ones only add limiting
  float peak = 0;
  int hot = 0;
  for (float v : out) {
    peak = std::max(peak, std::abs(v));
    hot += std::abs(v) > 0.95f;
  }
  EXPECT_LE(peak, engine::Mixer::kCeiling);
  EXPECT_EQ(hot, 0);
  EXPECT_LT(lowest, 0.9f) << "so loud a moment is turned down";

  const std::vector<Voice> busy = {{"music", race.musicVolume, true}, {"engine", race.engineVolume, true},
                                   {"crash", 1, false, 0.5}, {"boost", 1, false, 0.6}, {"coin", 0.8f, false, 0.7},
                                   {"bump", 0.9f, false, 1.0}};
  Mix(audio, busy, 3.0, &lowest);
  EXPECT_GT(lowest, 0.6f) << "an ordinary race is levelled by its sounds, not squeezed by the limiter";
}

}  // namespace
