#include <gtest/gtest.h>

#include <vector>

#include "engine/render/FrameGovernor.h"

namespace {

constexpr double kBudget = 1.0 / 60;

// Feeds `count` frames of `ms` each.
void Feed(engine::FrameGovernor& g, double ms, int count) {
  for (int i = 0; i < count; ++i) g.Observe(ms / 1000.0);
}

TEST(FrameGovernor, FallsAtOnceWhenLateAndRisesSlowlyWhenThereIsRoom) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, int>> frames;  // ms, count
    float low, high;                             // where the scale ends
  } cases[] = {
      {"frames with room to spare stay sharp", {{6, 600}}, 1.0f, 1.0f},
      {"one frame twice the budget: one fall, far", {{33, 1}}, 0.7f, 0.7f},
      {"late frames fall to the floor, not through it", {{80, 30}}, 0.5f, 0.5f},
      {"over the aim but in time: held", {{33, 1}, {15, 600}}, 0.7f, 0.7f},
      {"room again: a few frames to settle, then up one step", {{33, 1}, {6, 70}}, 0.75f, 0.75f},
      {"and in the end all the way", {{33, 1}, {6, 2000}}, 1.0f, 1.0f},
      // At 0.7 a frame takes 12 ms; a step up (0.75) would take about 13.8,
      // over the aim of 13.3: it waits.
      {"no rise that would not fit", {{33, 1}, {12, 2000}}, 0.7f, 0.7f},
  };
  for (const Case& c : cases) {
    engine::FrameGovernor g({.budget = kBudget});
    for (auto [ms, count] : c.frames) Feed(g, ms, count);
    EXPECT_GE(g.Scale(), c.low - 1e-4f) << c.what;
    EXPECT_LE(g.Scale(), c.high + 1e-4f) << c.what;
  }
}

// Below full scale a frame also pays to stretch its picture over the
// window: the governor weighs that, and goes back to full scale where the
// smaller picture does not pay for it.
TEST(FrameGovernor, ASmallerPictureMustPayForItsStretch) {
  struct Case {
    const char* what;
    double stretchMs;
    std::vector<std::pair<double, int>> frames;  // ms, count
    float low, high;
    float start = 1.0f;
  } cases[] = {
      {"no stretch known: falls as ever", 0, {{17, 30}}, 0.5f, 0.5f},
      // At 0.7 a 17 ms frame would take 8.3 ms plus a 9 ms stretch.
      {"a stretch that eats the saving: stays sharp", 9, {{17, 30}}, 1.0f, 1.0f},
      {"a cheap stretch: falls", 1, {{20, 30}}, 0.5f, 0.6f},
      // From 0.9 at 11 ms, 5 of them the stretch: full scale 7.4 ms, 0.95
      // 11.7 ms.
      {"near full scale a rise goes all the way", 5, {{11, 60}}, 1.0f, 1.0f, 0.9f},
      // Frames took 14 ms at full scale and take 23 at the floor: the scale
      // cannot cut what makes them late, so full scale, and it stays there.
      {"late at the floor and slower than at full: back to full", 0, {{14, 100}, {20, 1}, {23, 300}}, 1.0f, 1.0f},
      {"late at the floor but quicker than at full: stays down", 0, {{18, 1}, {17, 300}}, 0.5f, 0.5f},
      {"in time at 0.7 but slower there than at full: back to full", 0, {{6, 100}, {30, 1}, {12, 300}}, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    engine::FrameGovernor g({.budget = kBudget});
    g.Reset(c.start);
    g.SetStretch(c.stretchMs / 1000.0);
    for (auto [ms, count] : c.frames) Feed(g, ms, count);
    EXPECT_GE(g.Scale(), c.low - 1e-4f) << c.what;
    EXPECT_LE(g.Scale(), c.high + 1e-4f) << c.what;
  }
}

// A rise that at once runs late was one too many: the next one waits twice
// as long, so the scale does not keep swinging over the edge.
TEST(FrameGovernor, ARiseThatFailsWaitsLongerNextTime) {
  engine::FrameGovernor g({.budget = kBudget});
  Feed(g, 33, 1);
  auto framesToRise = [&] {
    const float from = g.Scale();
    int n = 0;
    while (g.Scale() <= from && n < 10000) {
      g.Observe(0.006);
      ++n;
    }
    return n;
  };
  framesToRise();  // settled after the fall, and one step up
  const int first = framesToRise();
  const float risen = g.Scale();
  g.Observe(0.020);  // the rise ran late
  EXPECT_LT(g.Scale(), risen);
  const int second = framesToRise();
  EXPECT_GE(second, 2 * first - 1);
  g.Reset(0.8f);
  EXPECT_EQ(g.Scale(), 0.8f);
  g.Reset(0.1f);
  EXPECT_EQ(g.Scale(), 0.5f);
}

}  // namespace
