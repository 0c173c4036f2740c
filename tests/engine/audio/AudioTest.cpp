#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundOnEnable.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

using engine::Mixer;
using engine::SoundClip;

// A constant level is easy to read back through the mixer: every output
// sample is level times gain.
std::shared_ptr<const SoundClip> Dc(float level, float seconds) {
  SoundClip c;
  c.samples.assign(static_cast<std::size_t>(seconds * SoundClip::kSampleRate), level);
  return std::make_shared<const SoundClip>(std::move(c));
}

// Average absolute level of the left channel over `frames` frames.
float Level(Mixer& m, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  m.Render(out.data(), frames);
  double sum = 0;
  for (int i = 0; i < frames; ++i) sum += std::abs(out[static_cast<std::size_t>(i) * 2]);
  return static_cast<float>(sum / frames);
}

constexpr int kMs10 = Mixer::kSampleRate / 100;

TEST(Mixer, OneShotPlaysOnceAndIsDropped) {
  Mixer m;
  m.Play(Dc(0.5f, 0.1f), {});
  EXPECT_NEAR(Level(m, kMs10), 0.5f, 1e-4);
  EXPECT_EQ(m.VoiceCount(), 1);
  Level(m, 10 * kMs10);
  EXPECT_EQ(m.VoiceCount(), 0);
  EXPECT_EQ(Level(m, kMs10), 0.0f);
}

// Double pitch: twice as fast, so a 100 ms sound is over after 50 ms.
TEST(Mixer, PitchIsPlaybackSpeed) {
  Mixer m;
  m.Play(Dc(0.5f, 0.1f), {.pitch = 2.0f});
  Level(m, 5 * kMs10 + 10);
  EXPECT_EQ(m.VoiceCount(), 0);
}

TEST(Mixer, VolumesMultiplyAndMuteSilences) {
  Mixer m;
  m.Play(Dc(0.5f, 2.0f), {.volume = 0.5f, .loop = true});
  m.SetBusVolume(engine::SoundBus::Sound, 0.5f);
  m.SetBusVolume(engine::SoundBus::Music, 0.0f);  // another bus: no effect here
  m.SetMasterVolume(0.8f);
  Level(m, 2 * kMs10);  // ramps settle within 10 ms
  EXPECT_NEAR(Level(m, kMs10), 0.5f * 0.5f * 0.5f * 0.8f, 1e-4);
  m.SetMuted(true);
  Level(m, 2 * kMs10);
  EXPECT_EQ(Level(m, kMs10), 0.0f);
  m.SetMuted(false);
  Level(m, 2 * kMs10);
  EXPECT_GT(Level(m, kMs10), 0.09f);
}

// Paused voices hold their place: a 100 ms sound paused after 50 ms still
// has its second half to play when resumed. A voice that ignores the pause
// (a click on the pause screen) goes on.
TEST(Mixer, PauseHoldsVoicesInPlace) {
  Mixer m;
  m.Play(Dc(0.5f, 0.1f), {});
  Level(m, 5 * kMs10);
  m.SetPaused(true);
  Level(m, kMs10);
  EXPECT_EQ(Level(m, 50 * kMs10), 0.0f);
  EXPECT_EQ(m.VoiceCount(), 1);
  engine::VoiceId click = m.Play(Dc(0.25f, 0.02f), {.ignorePause = true});
  EXPECT_NEAR(Level(m, kMs10), 0.25f, 1e-4);
  EXPECT_TRUE(m.IsPlaying(click));
  m.SetPaused(false);
  Level(m, 3 * kMs10);
  EXPECT_EQ(m.VoiceCount(), 1);
  Level(m, 5 * kMs10);
  EXPECT_EQ(m.VoiceCount(), 0);
}

// No step in level larger than the ramp allows: stopping, pausing and
// volume changes fade.
TEST(Mixer, LevelChangesRampWithoutClicks) {
  Mixer m;
  engine::VoiceId v = m.Play(Dc(1.0f, 1.0f), {.loop = true});
  std::vector<float> out(2 * 4 * kMs10);
  auto largestStep = [&] {
    m.Render(out.data(), 4 * kMs10);
    float step = 0;
    for (std::size_t i = 2; i < out.size(); i += 2) step = std::max(step, std::abs(out[i] - out[i - 2]));
    return step;
  };
  m.SetVolume(v, 0.1f);
  EXPECT_LT(largestStep(), 0.01f);
  m.SetPaused(true);
  EXPECT_LT(largestStep(), 0.01f);
  m.SetPaused(false);
  m.Stop(v, 0.02f);
  EXPECT_LT(largestStep(), 0.01f);
  EXPECT_EQ(m.VoiceCount(), 0);
}

TEST(Mixer, LoudMixesAreLimitedAndFullMixersDropTheOldestOneShot) {
  Mixer m;
  for (int i = 0; i < 4; ++i) m.Play(Dc(0.9f, 1.0f), {});
  std::vector<float> out(2 * kMs10);
  m.Render(out.data(), kMs10);
  for (float s : out) EXPECT_LE(std::abs(s), Mixer::kCeiling);
  EXPECT_GT(out[0], Mixer::kCeiling - 1e-4f) << "held at the ceiling from the first sample";
  EXPECT_GT(out.back(), Mixer::kCeiling - 1e-4f) << "and not below it";
  // Once the loud moment is over the level comes back: a quiet sound plays
  // as it is again within a few release times.
  Level(m, 100 * kMs10);
  m.Play(Dc(0.5f, 1.0f), {});
  Level(m, 80 * kMs10);
  EXPECT_NEAR(Level(m, kMs10), 0.5f, 0.01f);
  EXPECT_GT(m.LimiterGain(), 0.98f);
  Mixer full;
  engine::VoiceId loop = full.Play(Dc(0.1f, 1.0f), {.loop = true});
  engine::VoiceId first = full.Play(Dc(0.1f, 1.0f), {});
  for (int i = 0; i < Mixer::kMaxVoices; ++i) full.Play(Dc(0.1f, 1.0f), {});
  EXPECT_EQ(full.VoiceCount(), Mixer::kMaxVoices);
  EXPECT_TRUE(full.IsPlaying(loop));
  EXPECT_FALSE(full.IsPlaying(first));
}

// ---- the bank and the game's calls ------------------------------------------------

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = &engine.Subsystem<engine::AudioSystem>();
    audio->Register("tone", [this] {
      ++made;
      SoundClip c;
      c.samples.assign(SoundClip::kSampleRate / 10, 0.5f);
      return c;
    });
  }
  float Level(int frames) { return ::Level(*audio->SharedMixer(), frames); }

  engine::Engine engine;
  engine::AudioSystem* audio = nullptr;
  int made = 0;
};

// Headless: every call works, nothing is made or played, what was asked for is told.
TEST_F(AudioSystemTest, WithoutAnOutputNothingIsMadeOrPlayed) {
  std::vector<std::string> asked;
  audio->requested.Add([&](const std::string& n) { asked.push_back(n); });
  engine::Audio::PlayOneShot("tone");
  engine::SoundLoop loop = engine::Audio::StartLoop("tone", 0.5f);
  loop.SetPitch(1.5f);
  engine::Audio::PlayMusic("tone");
  EXPECT_EQ(made, 0);
  EXPECT_EQ(audio->SharedMixer()->VoiceCount(), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"tone", "tone", "tone"}));
  EXPECT_FALSE(loop.IsPlaying());
  // Music asked for before the output came starts with it.
  audio->SetOutputAttached(true);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(audio->SharedMixer()->VoiceCount(), 1);
  EXPECT_EQ(audio->CurrentMusic(), "tone");
}

TEST_F(AudioSystemTest, UnknownNamesWarnOnceAndPlayNothing) {
  audio->SetOutputAttached(true);
  engine::Log::Capture log;
  engine::Audio::PlayOneShot("nope");
  engine::Audio::PlayOneShot("nope");
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "sound 'nope' is not in the sound bank"));
  EXPECT_FALSE(engine::Audio::StartLoop("nope").IsPlaying());
}

TEST_F(AudioSystemTest, LoopsStopWhenDroppedAndMusicCrossfadesOnlyToANewTrack) {
  audio->SetOutputAttached(true);
  audio->Register("other", [] { return SoundClip{std::vector<float>(4410, 0.25f)}; });
  {
    engine::SoundLoop hum = engine::Audio::StartLoop("tone", 1.0f);
    Level(30 * kMs10);  // longer than the clip: it loops
    EXPECT_TRUE(hum.IsPlaying());
    engine::SoundLoop moved = std::move(hum);
    EXPECT_FALSE(hum.IsPlaying());
    EXPECT_TRUE(moved.IsPlaying());
  }
  Level(20 * kMs10);
  EXPECT_EQ(audio->SharedMixer()->VoiceCount(), 0);
  engine::Audio::PlayMusic("tone");
  engine::Audio::PlayMusic("tone");
  EXPECT_EQ(audio->SharedMixer()->VoiceCount(), 1);
  engine::Audio::PlayMusic("other");
  EXPECT_EQ(audio->SharedMixer()->VoiceCount(), 2);  // the old one fading out
  Level(100 * kMs10);
  EXPECT_EQ(audio->SharedMixer()->VoiceCount(), 1);
  audio->SetMusicVolume(0.0f);
  Level(2 * kMs10);
  EXPECT_EQ(Level(kMs10), 0.0f);
}

TEST_F(AudioSystemTest, PauseStopsGameSoundsButNotTheInterface) {
  audio->SetOutputAttached(true);
  engine::SoundLoop hum = engine::Audio::StartLoop("tone");
  engine::Audio::SetPaused(true);
  Level(2 * kMs10);
  EXPECT_EQ(Level(kMs10), 0.0f);
  engine::Audio::PlayInterface("tone", 0.5f);
  EXPECT_NEAR(Level(kMs10), 0.25f, 1e-3);
  engine::Audio::SetPaused(false);
  EXPECT_TRUE(engine::Audio::Current()->Paused() == false);
}

TEST_F(AudioSystemTest, SoundOnEnablePlaysEachTimeItsObjectShows) {
  std::vector<std::string> asked;
  audio->requested.Add([&](const std::string& n) { asked.push_back(n); });
  auto* o = engine.CreateObject("Burst");
  auto* s = o->AddComponent<engine::SoundOnEnable>();
  s->sound = "tone";
  s->pitchVariation = 0.1f;
  o->SetActive(false);
  o->SetActive(true);
  // Added before its sound was set: the first enable had no name to play.
  EXPECT_EQ(asked, (std::vector<std::string>{"tone"}));
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
