// The vehicle motion behaviours on a racer whose body velocity the test
// sets directly (the race has not started, so nothing else drives it).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Layers.h"
#include "game/race/RaceFixture.h"
#include "game/track/Fly.h"
#include "game/track/Lean.h"
#include "game/track/MassCenter.h"
#include "game/track/Pitch.h"
#include "game/track/Spring.h"
#include "game/track/Turn.h"

namespace racetest {
namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// The body sits on the racer while `model` hangs under its vehicle, so a behaviour added to the
// model has to find the velocity further up the hierarchy. Each test adds the one behaviour it
// examines.
class MotionTest : public RaceTest {
 protected:
  MotionTest() {
    racer = Racer("AI", {0, 0, 0}, Driver::AI);
    body = racer->GetComponent<engine::Rigidbody>();
    model = eng.CreateObject("Model", &racer->CurrentVehicle()->transform());
  }
  // A velocity of 10 units/s heading `degrees` toward +x.
  static glm::vec3 Heading(float degrees, float climb = 0) {
    // Zero degrees gives (0, 0, 10) and 90 gives (10, 0, 0). `climb` is multiplied by ten as well,
    // so 1 would mean 10 units per second upward on top of the horizontal 10.
    return glm::vec3(std::sin(degrees * kDeg), climb, std::cos(degrees * kDeg)) * 10.0f;
  }
  // The velocity is set again before each single step, so a behaviour that compares headings sees
  // exactly one change per call.
  void StepWith(glm::vec3 v) {
    body->SetVelocity(v);
    Steps(1);
  }
  glm::vec3 LocalEuler() const { return engine::ToEulerDegrees(model->transform().localRotation()); }
  glm::vec3 WorldEuler() const { return engine::ToEulerDegrees(model->transform().rotation()); }

  Player* racer = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::GameObject* model = nullptr;
};

TEST_F(MotionTest, TurnYawsToTheHeadingWithDriftOvershoot) {
  Turn* turn = model->AddComponent<Turn>();
  StepWith(Heading(10));
  EXPECT_NEAR(LocalEuler().y, 10, 1e-3f) << "drift 0: yaw is the heading";
  // With drift the yaw also depends on the heading of the step before: 12 + 1 * (12 - 10) = 14.
  // The steps must therefore run in this order.
  turn->drift = 1;
  StepWith(Heading(12));
  EXPECT_NEAR(LocalEuler().y, 14, 1e-3f) << "a 2 degree change shows 2 degrees beyond";
  // The last vector has a forward part above zero but too small to give a usable heading, so a
  // plain test for reversing would not cover it.
  for (glm::vec3 still : {glm::vec3(0.0f), glm::vec3(3, 0, -5), glm::vec3(5, 0, 0.0005f)}) {
    StepWith(still);
    EXPECT_NEAR(LocalEuler().y, 14, 1e-3f) << "standing, reversing or sideways only: unchanged";
  }
}

TEST_F(MotionTest, LeanRollsIntoTheTurnByItsBlendRate) {
  model->AddComponent<Lean>();  // lean 0.2, leanLerp 1
  StepWith(Heading(5));
  // Target -0.2 * 5 = -1 degree; 1 * 0.02 of the way there from 0.
  EXPECT_NEAR(WorldEuler().z, -0.02f, 1e-4f);
  // The same heading again makes the target 0, and 0.02 of the way there leaves 0.98 of the old
  // roll, -0.0196 degrees.
  StepWith(Heading(5));
  EXPECT_NEAR(WorldEuler().z, -0.02f * 0.98f, 1e-4f) << "no heading change: eases back toward 0";
  StepWith({0, 0, -4});
  EXPECT_NEAR(WorldEuler().z, -0.02f * 0.98f, 1e-4f) << "reversing: unchanged";
}

TEST_F(MotionTest, PitchKeepsAShareOfItsAngleThatGrowsWithTheStep) {
  struct Case {
    float current, target, step, expected;
  } cases[] = {
      {0, -30, 0.005f, -22.5f},  // a short step keeps a quarter of the way back to the current angle
      {0, -30, 0.02f, 0},        // the game's step: the weight is 1, the angle stays
      {20, -30, 0.05f, 20},      // longer steps too
      {10, -20, 0.0f, -20},      // no time: the climb angle itself
      {350, 10, 0.01f, 0},       // the short way round (350 is 20 below 10), not back through 180
      {5, 340, 0.01f, 352.5f},   // and across 0 the other way
  };
  for (const Case& c : cases)
    EXPECT_NEAR(std::fmod(Pitch::Blend(c.current, c.target, c.step) + 360.0f, 360.0f),
                std::fmod(c.expected + 360.0f, 360.0f), 1e-3f)
        << c.current << " toward " << c.target << " in " << c.step << " s";
  model->AddComponent<Pitch>();
  StepWith({0, 10, 10});
  EXPECT_NEAR(LocalEuler().x, 0, 1e-3f) << "the game's 0.02 s step keeps the angle";
  eng.time().fixedDeltaTime = 0.01f;  // w = 0.5
  eng.SetFixedFrameTime(0.01f);       // one step a frame
  StepWith({0, 10, 10});
  EXPECT_NEAR(LocalEuler().x, -22.5f, 1e-3f) << "climbing at 45 degrees: half way nose up";
  StepWith({0, 0, -10});
  EXPECT_NEAR(LocalEuler().x, -22.5f, 1e-3f) << "reversing: unchanged";
}

TEST_F(MotionTest, FlyHoldsItsHeightAboveTheSwitchOrigin) {
  engine::GameObject* v = &racer->CurrentVehicle()->gameObject();
  v->AddComponent<Fly>();  // flightHeight 5, riseSpeed 5
  racer->transform().SetPosition({0, 5, 0});
  // The upward 2 must be replaced by 0, which shows that the behaviour sets the vertical speed and
  // does not add to it.
  StepWith({0, 2, 10});
  EXPECT_NEAR(body->velocity().y, 0, 1e-4f) << "at its height: no climb";
  racer->transform().SetPosition({0, 4, 0});
  StepWith({0, 0, 10});
  EXPECT_NEAR(body->velocity().y, 5, 1e-4f) << "one unit low, riseSpeed 5";
  // The target height becomes 2 + 5 = 7. At riseSpeed 5 a 0.02 second step closes a tenth of the
  // gap, so three seconds leave practically nothing of it.
  racer->CurrentVehicle()->SetSwitchOrigin({0, 2, 40});
  eng.RunFor(3);
  EXPECT_NEAR(racer->transform().position().y, 7, 0.01f) << "5 above the gate at height 2";
  racer->CurrentVehicle()->SetSwitchOrigin({0, 0, 0});
  eng.RunFor(3);
  EXPECT_NEAR(racer->transform().position().y, 5, 0.01f) << "in place from the start: 5 above world height 0";
}

TEST_F(MotionTest, SpringPutsTheWheelOnGroundInReachOnly) {
  // The layer gets its name before the spring exists, and ground is told from other colliders by
  // that layer, not by the object's name. The slab's centre at -0.5 and height of 1 put its top at
  // 0.
  engine::Layers::SetName(8, "Ground");
  engine::GameObject* ground = eng.CreateObject("Ground");
  ground->SetLayer(8);
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->transform().SetLocalScale({20, 1, 20});
  ground->AddComponent<engine::BoxCollider>();
  engine::GameObject* crate = eng.CreateObject("Not Ground");  // default layer, in the probe's way
  crate->transform().SetPosition({5, 0.5f, 0});
  crate->AddComponent<engine::BoxCollider>();

  engine::GameObject* mount = eng.CreateObject("Spring");
  engine::GameObject* wheel = eng.CreateObject("Wheel");
  auto* spring = mount->AddComponent<Spring>();
  // The wheel is no child of the mount, so it moves only when the spring places it, and a wheel
  // left behind would show in the distance check.
  spring->wheel = &wheel->transform();
  struct Case {
    glm::vec3 at, wheel;
  } cases[] = {
      {{1, 0.2f, 2}, {1, 0, 2}},        // ground 0.2 below: on it
      {{1, 0.4f, 2}, {1, 0.4f, 2}},     // 0.4 below, beyond 0.25: at the spring
      {{5, 1.1f, 0}, {5, 1.1f, 0}},     // over a crate that is no ground
  };
  for (const Case& c : cases) {
    mount->transform().SetPosition(c.at);
    Steps(1);
    const glm::vec3 w = wheel->transform().position();
    EXPECT_NEAR(glm::distance(w, c.wheel), 0, 1e-3f) << c.at.x << "," << c.at.y << " -> " << w.x << "," << w.y;
  }
}

TEST_F(MotionTest, MassCenterSetsTheRacersBody) {
  auto* mc = racer->CurrentVehicle()->gameObject().AddComponent<MassCenter>();
  // Both values are set after the component was added, so they have to reach the body in the step
  // that follows, not at creation.
  mc->centerOfMass = {0, -0.3f, 0.2f};
  mc->maxAngularVelocity = 3;
  Steps(1);
  EXPECT_EQ(mc->Body(), body) << "the vehicle carries no body: the racer's is used";
  EXPECT_NEAR(glm::distance(body->centerOfMass(), glm::vec3(0, -0.3f, 0.2f)), 0, 1e-5f);
  EXPECT_EQ(body->maxAngularVelocity(), 3);
}

}  // namespace
}  // namespace racetest
