// The replay file: what is written reads back exactly, and whatever else a
// file may hold (damage, a cut, another format, values no recording makes)
// is a ReplayError saying what is wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "game/replay/Replay.h"

namespace {

// Close to a 40 s race in a window: 60 frames a second on the window's
// tick clock with some jitter and a paused stretch, a finger that moves
// every few steps, a few seeds and vehicle kinds, a path along the track.
Replay WindowRace() {
  Replay r;
  r.contentVersion = "0123456789abcdef";
  r.level = "Track04";
  r.stage = 15;
  r.interpolated = true;
  r.gameTime = 123.456;
  r.fixedTime = 123.44;
  r.accumulator = 0.0123;
  r.seeds = {{"", 0x1234567890abcdefull}, {"", 42}, {"names", ~0ull}};
  for (int i = 0; i < 2400; ++i) {
    const int ticks = i >= 600 && i < 660 ? 0 : 133 + (i % 3 == 0) + (i % 17 == 0 ? 40 : 0);
    r.frames.push_back(static_cast<float>(ticks / 8000.0));
  }
  r.frames.push_back(0.0173f);  // off the tick grid: kept as it is
  const int steps = 2000;
  for (int k = 0; k < steps; ++k) {
    const float s = k < 100 ? 0.0f : std::sin(static_cast<float>(k / 4) * 0.05f);
    r.steps.push_back({s, k >= 100 && k % 300 < 280});
    r.trace.push_back(static_cast<std::uint8_t>(k * 37));
  }
  r.startStep = 100;
  r.finishStep = 1999;
  r.place = 1;
  r.racers = 4;
  r.line = "race 7: Track04 finished 2nd of 4, stage now 15, coins +12, vehicles Car>Rocket";
  r.kinds = {"Car", "Rocket"};
  for (int k = r.startStep; k <= r.finishStep; ++k) {
    const float t = static_cast<float>(k - r.startStep) * 0.02f;
    Replay::Pose p;
    p.at = Replay::Pose::Quantize({3.0f * std::sin(t * 0.7f), 0.02f + (k % 50 == 0 ? 1.5f : 0.0f), 18.0f * t});
    p.kind = k > 900 ? 1 : 0;
    r.path.push_back(p);
  }
  return r;
}

std::string Reason(std::string_view bytes) {
  try {
    DecodeReplay(bytes);
  } catch (const ReplayError& e) {
    return e.what();
  }
  return "";
}

TEST(ReplayFormat, WhatIsWrittenReadsBackExactlyAndAWindowRaceIsAFewKilobytes) {
  const Replay r = WindowRace();
  const std::string bytes = EncodeReplay(r);
  EXPECT_EQ(DecodeReplay(bytes), r);
  // Frame times keep their bits, off the grid too.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(DecodeReplay(bytes).frames.back()), std::bit_cast<std::uint32_t>(0.0173f));
  // What decides the race (frames, steering, seeds) is a few kilobytes; the
  // ghost's path and the per-step check come on top.
  Replay inputsOnly = r;
  inputsOnly.path.clear();
  inputsOnly.kinds.clear();
  inputsOnly.trace.assign(inputsOnly.steps.size(), 0);
  EXPECT_LT(EncodeReplay(inputsOnly).size() - inputsOnly.trace.size(), 6000u);
  EXPECT_LT(bytes.size(), 16000u);
  // A headless race (one frame time throughout) takes next to nothing for its frames.
  Replay headless = r;
  headless.frames.assign(2000, 0.02f);
  EXPECT_LT(EncodeReplay(headless).size() + 2000, bytes.size());
}

TEST(ReplayFormat, DamagedCutForeignAndImpossibleFilesAreClearErrors) {
  const std::string good = EncodeReplay(WindowRace());
  // Every cut of the file is refused, each with a reason.
  for (std::size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 97)) EXPECT_FALSE(Reason(good.substr(0, n)).empty()) << n;
  auto flipped = [&](std::size_t at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x10);
    return b;
  };
  auto edited = [](auto change) {
    Replay r = WindowRace();
    change(r);
    return EncodeReplay(r);
  };
  std::string newer = good;
  newer[8] = 2;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a replay"},
      {"a save file", R"({"currentStage":3,"walletData":[57]})", "not a replay"},
      {"a newer format", newer, "replay format 2, and this game reads format 1"},
      {"a flipped bit", flipped(good.size() / 2), "damaged"},
      {"a flipped check", flipped(good.size() - 1), "damaged"},
      {"huge", std::string(Replay::kMaxBytes + 1, 'R'), "too large"},
      {"bytes after the end", ResealReplay(good + std::string(9, '\0')), "after the end"},
      {"steering past full lock", edited([](Replay& r) { r.steps[500].steering = 1.5f; }), "steering value out of -1..1"},
      {"steering not a number", edited([](Replay& r) { r.steps[5].steering = std::nanf(""); }), "steering value"},
      {"a frame time out of range", edited([](Replay& r) { r.frames[3] = -0.5f; }), "frame time out of range"},
      {"a place behind the field", edited([](Replay& r) { r.place = 4; }), "the place is not among the racers"},
      {"a finish before the start", edited([](Replay& r) { r.finishStep = 50; }), "the finish comes before the start"},
      {"a finish past the steps", edited([](Replay& r) { r.steps.resize(1500); r.trace.resize(1500); }),
       "the finish lies past the last step"},
      {"a level name that is a path", edited([](Replay& r) { r.level = "../../etc/passwd"; }), "not a scene name"},
      {"a kind that is a path", edited([](Replay& r) { r.kinds[1] = "x/y"; }), "vehicle kind is not a name"},
      {"checks not covering the steps", edited([](Replay& r) { r.trace.pop_back(); }), "the checks do not cover the steps"},
      {"a clock out of range", edited([](Replay& r) { r.accumulator = 7.0; }), "the clock is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reason = Reason(c.bytes);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(ReplayFormat, CountsAreHeldToTheirLimits) {
  // The longest level a file may hold reads; one frame more is refused.
  Replay r = WindowRace();
  r.frames.assign(Replay::kMaxFrames, 0.02f);
  std::string bytes = EncodeReplay(r);
  EXPECT_EQ(DecodeReplay(bytes).frames.size(), Replay::kMaxFrames);
  r.frames.push_back(0.02f);
  EXPECT_NE(Reason(EncodeReplay(r)).find("over the limit"), std::string::npos);
}

}  // namespace
