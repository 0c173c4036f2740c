// The race's finish as it sounds: first place plays the stinger that
// climbs, any other place the one that sags, whichever names the two carry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/race/RaceFixture.h"
#include "game/sound/GameSounds.h"
#include "game/sound/RaceSounds.h"
#include "game/track/PlayerReachedFinish.h"

namespace racetest {
namespace {

// The strongest pitch, in Hz, of a stretch of the sound: the note heard.
float NoteOf(const std::vector<float>& samples, double from, double to) {
  const double rate = engine::SoundClip::kSampleRate;
  const auto a = static_cast<std::size_t>(from * rate), b = std::min(samples.size(), static_cast<std::size_t>(to * rate));
  float best = 0, bestPower = -1;
  for (int midi = 52; midi <= 92; ++midi) {  // E3 to G#6, the stingers' range
    const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0), w = 2 * std::numbers::pi * hz / rate;
    double re = 0, im = 0;
    for (std::size_t i = a; i < b; ++i) {
      re += samples[i] * std::cos(w * static_cast<double>(i));
      im += samples[i] * std::sin(w * static_cast<double>(i));
    }
    const auto power = static_cast<float>(re * re + im * im);
    if (power > bestPower) {
      bestPower = power;
      best = static_cast<float>(hz);
    }
  }
  return best;
}

class RaceSoundsTest : public RaceTest {
 protected:
  RaceSoundsTest() {
    GameSounds::RegisterAll();
    human = Racer("Human", {0, 0, 0}, Driver::Human);
    eng.CreateObject("Race Sounds")->AddComponent<RaceSounds>();
    eng.Frame();
    audio().requested.Add([this](const std::string& name) { asked.push_back(name); });
  }
  engine::AudioSystem& audio() { return eng.Subsystem<engine::AudioSystem>(); }
  // The stinger a finish in `place` plays: its name and how its tune moves
  // (the last note over the first).
  std::pair<std::string, float> Finish(int place) {
    asked.clear();
    EventBus::Send(std::make_shared<PlayerReachedFinish>(nullptr, human, place));
    std::string stinger;
    for (const std::string& name : asked)
      if (name != "music") stinger = name;
    auto clip = audio().Clip(stinger);
    if (!clip) return {stinger, 0.0f};
    const double end = clip->Seconds();
    return {stinger, NoteOf(clip->samples, end * 0.55, end * 0.85) / NoteOf(clip->samples, 0.0, 0.1)};
  }

  Player* human = nullptr;
  std::vector<std::string> asked;
};

TEST_F(RaceSoundsTest, AWinClimbsAndALossSags) {
  const auto [win, winRise] = Finish(0);
  EXPECT_GT(winRise, 1.5f) << win << ": a win ends an octave above where it began";
  for (int place : {1, 3}) {
    const auto [loss, lossRise] = Finish(place);
    EXPECT_NE(loss, win) << "place " << place + 1;
    EXPECT_LT(lossRise, 0.9f) << loss << ": a loss ends lower than it began";
  }
}

}  // namespace
}  // namespace racetest
