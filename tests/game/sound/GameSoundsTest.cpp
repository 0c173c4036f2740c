#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "game/sound/GameSounds.h"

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

}  // namespace
