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
