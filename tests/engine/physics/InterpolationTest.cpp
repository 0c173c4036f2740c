#include <gtest/gtest.h>

#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

using namespace physicstest;

namespace {

// Reads its object's position where the game's code would: in the step
// and in the frame.
class Watcher : public engine::Component {
 public:
  std::vector<float> inSteps, inFrames;
  Rigidbody* body = nullptr;
  bool stepSawSimulation = true;
  void OnPhysicsStep() override {
    inSteps.push_back(transform().position().z);
    if (transform().position() != body->position()) stepSawSimulation = false;
  }
  void OnFrame() override { inFrames.push_back(transform().position().z); }
};

struct InterpolationTest : PhysicsTest {
  InterpolationTest() {
    body = Mover("car", {0, 0, 0});
    body->SetVelocity({0, 0, 10});
    watch = body->gameObject().AddComponent<Watcher>();
    watch->body = body;
    eng.SetFixedFrameTime(std::nullopt);
  }
  void Frames(int n, float seconds) {
    for (int i = 0; i < n; ++i) eng.Frame(seconds);
  }
  Rigidbody* body = nullptr;
  Watcher* watch = nullptr;
};

// At 60 frames a second over 50 steps a second, the frames see the body
// move a steady 10/60 units each, a step behind the simulation; the steps
// see the simulated pose.
TEST_F(InterpolationTest, FramesBetweenStepsSeeASteadyMotion) {
  eng.Subsystem<engine::PhysicsWorld>().SetInterpolation(true);
  Frames(3, 0.02f);
  watch->inFrames.clear();
  Frames(30, 1.0f / 60.0f);
  for (std::size_t i = 1; i < watch->inFrames.size(); ++i)
    EXPECT_NEAR(watch->inFrames[i] - watch->inFrames[i - 1], 10.0f / 60.0f, 1e-3f) << i;
  EXPECT_TRUE(watch->stepSawSimulation);
  EXPECT_NEAR(body->position().z - watch->inFrames.back(), 0.2f, 0.2f + 1e-3f);
  // Off: the frames see the simulation as it steps, in jumps of 0 or 0.2.
  eng.Subsystem<engine::PhysicsWorld>().SetInterpolation(false);
  EXPECT_EQ(body->transform().position(), body->position());
  watch->inFrames.clear();
  Frames(12, 1.0f / 60.0f);
  int still = 0;
  for (std::size_t i = 1; i < watch->inFrames.size(); ++i) still += watch->inFrames[i] == watch->inFrames[i - 1];
  EXPECT_GT(still, 0);
}

// A body moved by code between steps goes there, and is not drawn sliding
// from where it was.
TEST_F(InterpolationTest, CodeThatMovesABodyTeleportsIt) {
  eng.Subsystem<engine::PhysicsWorld>().SetInterpolation(true);
  Frames(5, 1.0f / 60.0f);
  body->transform().SetPosition({3, 0, 100});
  Frames(1, 1.0f / 60.0f);
  EXPECT_NEAR(body->position().z, 100.0f, 0.5f);
  EXPECT_NEAR(body->transform().position().z, 100.0f, 0.5f);
  EXPECT_NEAR(body->transform().position().x, 3.0f, 1e-4f);
  watch->inFrames.clear();
  Frames(4, 1.0f / 60.0f);
  for (float z : watch->inFrames) EXPECT_GE(z, 100.0f - 1e-3f);
}

}  // namespace
