/*
 * Tests the two waits a routine can yield, Lerp and Wait, first poll by poll and then inside
 * running routines. Poll sets the engine's frame times by hand and asks the wait once, so a test
 * decides how much time passes between two questions. Both waits count scaled time unless told
 * otherwise, which is why many cases run at time scale zero.
 */
#include "game/foundations/tasks/CustomYields.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace {

using Orbek::CustomYields::Lerp;
using Orbek::CustomYields::Wait;

// Polls a wait as the engine does, with the given frame time.
class CustomYieldsTest : public ::testing::Test {
 protected:
  CustomYieldsTest() { eng.SetFixedFrameTime(0.02f); }
  bool Poll(engine::WaitCondition& w, float frame, float timeScale = 1) {
    eng.time().unscaledDeltaTime = frame;
    eng.time().deltaTime = frame * timeScale;
    return w.KeepWaiting();
  }
  engine::Engine eng;
};

TEST_F(CustomYieldsTest, LerpDeliversEasedValuesAndExactlyTheEnd) {
  std::vector<float> values;
  // Polls reach 0.4, 0.8 and 1.2 of one second. The first two give 4 and 8; the third overshoots
  // and must still deliver exactly 10, not 12.
  Lerp lerp(1, 0, 10, [&](float v) { values.push_back(v); });
  EXPECT_TRUE(Poll(lerp, 0.4f));
  EXPECT_TRUE(Poll(lerp, 0.4f));
  EXPECT_FALSE(Poll(lerp, 0.4f));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_NEAR(values[0], 4, 1e-4);
  EXPECT_NEAR(values[1], 8, 1e-4);
  EXPECT_EQ(values[2], 10.0f);
}

TEST_F(CustomYieldsTest, LerpInScaledTimeStandsStillAtTimeScaleZero) {
  std::vector<float> scaled, unscaled;
  Lerp frozen(1, 3, 5, [&](float v) { scaled.push_back(v); });
  Lerp real(1, 3, 5, true, [&](float v) { unscaled.push_back(v); });
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Poll(frozen, 0.1f, 0));
  // A frozen lerp still calls its action on every poll, each time with the start value.
  EXPECT_EQ(scaled, std::vector<float>(20, 3.0f));
  // Starts at 1 because the loop does not count the last poll, the one that returns false.
  int polls = 1;
  while (Poll(real, 0.1f, 0)) ++polls;
  EXPECT_GE(polls, 10);
  EXPECT_LE(polls, 11);  // float sums of 0.1 may land just under 1
  EXPECT_EQ(unscaled.back(), 5.0f);
}

TEST_F(CustomYieldsTest, LerpWithoutActionOrWithBadDuration) {
  Lerp silent(0.5f, 0, 1, nullptr);
  EXPECT_FALSE(Poll(silent, 1.0f));
  // The duration is checked in the constructor, so a bad one fails before any poll.
  for (float d : {0.0f, -1.0f}) {
    try {
      Lerp bad(d, 0, 1, nullptr);
      FAIL() << "duration " << d << " accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "Duration must be bigger than zero.");
    }
  }
}

TEST_F(CustomYieldsTest, WaitEndsOnThePollThatReachesItsDuration) {
  Wait half(0.5f);
  EXPECT_TRUE(Poll(half, 0.25f));
  // 0.25 + 0.25 is exactly 0.5 in binary, so this shows that reaching the duration is enough.
  EXPECT_FALSE(Poll(half, 0.25f));

  Wait frozen(0.5f);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(Poll(frozen, 0.1f, 0));
  Wait unscaled(0.5f, true);
  EXPECT_TRUE(Poll(unscaled, 0.3f, 0));
  EXPECT_FALSE(Poll(unscaled, 0.3f, 0));

  // Unlike a lerp, a wait accepts zero and negative durations and ends on its first poll.
  Wait none(0);
  EXPECT_FALSE(Poll(none, 0));
  Wait negative(-2);
  EXPECT_FALSE(Poll(negative, 0));
}

struct Host : engine::Component {};

engine::Sequence WaitThenMark(float seconds, bool unscaled, double* resumedAt) {
  co_yield std::make_shared<Wait>(seconds, unscaled);
  *resumedAt = engine::Time::UnscaledTime();
}

TEST_F(CustomYieldsTest, RoutinesResumeAfterTheWaitInGameTime) {
  auto* host = eng.CreateObject("Host")->AddComponent<Host>();
  double scaledAt = -1, unscaledAt = -1;
  // At half speed one second of game time takes two real seconds. The tolerances below allow one
  // frame of 0.02 s.
  eng.time().timeScale = 0.5f;
  host->StartRoutine(WaitThenMark(1.0f, false, &scaledAt));
  host->StartRoutine(WaitThenMark(1.0f, true, &unscaledAt));
  eng.RunFor(3.0f);
  EXPECT_NEAR(unscaledAt, 1.0, 0.021);
  EXPECT_NEAR(scaledAt, 2.0, 0.021);
}

}  // namespace
