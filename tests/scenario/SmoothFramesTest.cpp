// Drawn frames at 60 a second over physics at 50: with interpolation the
// human racer moves on screen by an even amount every frame, in a real race
// on real content (a body that code moved every step would be drawn in
// jumps again).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/foundations/views/Random.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/session/Session.h"

namespace {

// How far the racer moved along the track in each of `frames` frames.
std::vector<float> FrameSteps(bool interpolate) {
  engine::TemporaryDataDirectory data;
  Orbek::Random::Random::SetGlobalSeed(3);
  engine::Input::Reset();
  engine::Input::SetScreenSize(540, 960);
  engine::Engine eng;
  Session game(eng, RACER_SOURCE_CONTENT_DIR);
  eng.Subsystem<engine::PhysicsWorld>().SetInterpolation(interpolate);
  eng.SetFixedFrameTime(1.0f / 60.0f);
  game.Start();
  Autopilot pilot;
  PlayerController* human = nullptr;
  for (int i = 0; i < 60 * 30; ++i) {
    pilot.Step();
    eng.Frame();
    human = eng.FindObjectOfType<PlayerController>();
    if (human && human->GetComponent<Player>()->IsPlaying() && eng.time().time > 0) break;
  }
  EXPECT_TRUE(human);
  if (!human) return {};
  for (int i = 0; i < 90; ++i) {  // up to speed
    pilot.Step();
    eng.Frame();
  }
  std::vector<float> steps;
  float last = human->transform().position().z;
  for (int i = 0; i < 60; ++i) {
    pilot.Step();
    eng.Frame();
    const float z = human->transform().position().z;
    steps.push_back(z - last);
    last = z;
  }
  engine::Input::Reset();
  return steps;
}

TEST(SmoothFrames, TheRacerMovesEvenlyFrameToFrame) {
  for (bool interpolate : {false, true}) {
    std::vector<float> steps = FrameSteps(interpolate);
    ASSERT_EQ(steps.size(), 60u);
    std::sort(steps.begin(), steps.end());
    const float median = steps[30];
    ASSERT_GT(median, 0.05f) << "the racer is not moving";
    // Without interpolation one frame in six sees no step at all.
    int uneven = 0;
    for (float s : steps) uneven += s < 0.5f * median || s > 1.5f * median;
    if (interpolate) EXPECT_LE(uneven, 3) << "median " << median << ", smallest " << steps.front() << ", largest " << steps.back();
    else EXPECT_GE(uneven, 8) << "the check cannot tell jumps from a steady motion";  // one frame in six sees no step
  }
}

}  // namespace
