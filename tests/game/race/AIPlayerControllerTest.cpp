/*
 * Tests the steering formula of the AI driver on its own and then the driver in a race. The
 * formula turns a direction into an input between -1 and 1. In the race, the human's first Drive
 * call starts the AI loop, which makes one pass per physics step, steering toward its spline and
 * speeding up. Speeds are compared with a closed formula, so an extra or a missed pass shows at
 * once.
 */
#include "game/race/AIPlayerController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RaceFixture.h"
#include "engine/core/Log.h"

namespace racetest {
namespace {

TEST(AISteeringTest, HeadingOverMaximumClampedToFullInput) {
  struct Case {
    const char* what;
    glm::vec3 d;
    float maxAngle, steering;
  };
  // For 45 degrees with m = 90, the angle lies three quarters of the way from -90 to 90, so t =
  // 0.75 and the input is 2 * 0.75 - 1 = 0.5. A target behind and to the right has x / z = -1,
  // which reads as -45 degrees and so gives -0.5.
  const Case cases[] = {
      {"straight ahead", {0, 0, 1}, 45, 0},
      {"45 degrees right, m = 45", {1, 0, 1}, 45, 1},
      {"45 degrees right, m = 90", {1, 0, 1}, 90, 0.5f},
      {"45 degrees left, m = 90", {-1, 0, 1}, 90, -0.5f},
      {"beyond the maximum", {3, 0, 1}, 45, 1},
      {"exactly to the right", {1, 0, 0}, 45, 1},
      {"exactly to the left", {-1, 0, 0}, 45, -1},
      {"behind and to the right steers left", {1, 0, -1}, 90, -0.5f},
      {"height is not used", {0, 5, 1}, 45, 0},
      {"on the racer itself: straight on", {0, 3, 0}, 45, 0},
      // No steering range: t is 0, so the input is full left whatever the
      // target; the vehicle turns to m times it, which is still straight.
      {"m = 0, target right", {1, 0, 1}, 0, -1},
      {"m = 0, target ahead", {0, 0, 1}, 0, -1},
      {"m = 0, target left", {-1, 0, 1}, 0, -1},
  };
  for (const Case& c : cases) {
    const float s = AIPlayerController::SteeringToward(c.d, c.maxAngle);
    // Zero x and z, or a zero range, could lead to a division of 0 by 0, so a value that is not
    // finite is reported separately.
    EXPECT_TRUE(std::isfinite(s)) << c.what;
    EXPECT_NEAR(s, c.steering, 1e-5f) << c.what;
  }
}

class AIDriverTest : public RaceTest {
 protected:
  AIDriverTest() {
    human = Racer("Human", {-10, 0, 0}, Driver::Human);
    ai = Racer("AI", {0, 0, 0}, Driver::AI);
    driver = ai->GetComponent<AIPlayerController>();
  }
  engine::Spline* Path(const std::string& name, float x) {
    auto* s = eng.CreateObject(name)->AddComponent<engine::Spline>();
    // Starts ten units behind the racer and runs straight along z, so the path already passes
    // beside the racer when the race begins.
    s->SetPoints({{x, 0, -10}, {x, 0, 50}, {x, 0, 100}});
    return s;
  }
  Player* human = nullptr;
  Player* ai = nullptr;
  AIPlayerController* driver = nullptr;
};

TEST_F(AIDriverTest, IdleUntilTheRaceStartsThenDrivesOncePerStep) {
  driver->SetSpline(Path("Ahead", 0));
  Steps(10);
  EXPECT_EQ(ai->CurrentVehicle()->Speed(), 0);
  auto& controller = *human->GetComponent<PlayerController>();
  controller.Drive(1);
  // The first pass runs inside the start; one pass per physics step after.
  const float first = ai->CurrentVehicle()->Speed();
  // Each pass closes 2% of the gap to full speed, so the speed after n passes is 1 - 0.98^n: 0.02
  // after one, about 0.18 after ten and 0.33 after twenty. A second loop would bring it to about
  // 0.45 or more by the last check.
  EXPECT_FLOAT_EQ(first, 0.02f);
  Steps(9);
  EXPECT_NEAR(ai->CurrentVehicle()->Speed(), 1 - std::pow(0.98f, 10.0f), 1e-5f);
  // A second start message starts no second loop.
  EventBus::Send(std::make_shared<PlayerStartedPlaying>(&controller));
  Steps(10);
  EXPECT_NEAR(ai->CurrentVehicle()->Speed(), 1 - std::pow(0.98f, 20.0f), 1e-5f);
  EXPECT_NEAR(ai->CurrentVehicle()->SteeringAngle(), 0, 1e-4f);
}

TEST_F(AIDriverTest, SteersTowardItsSplineAndFollowsANewOneAtTheNextPass) {
  driver->SetSpline(Path("Right", 3));
  human->GetComponent<PlayerController>()->Drive(1);
  Steps(20);
  const float right = ai->CurrentVehicle()->SteeringAngle();
  EXPECT_GT(right, 0);
  driver->SetSpline(Path("Left", -3));
  Steps(1);
  // One pass is only asked to lower the angle. The change of sign is checked after 300 more steps,
  // when the racer has also crossed to the left.
  EXPECT_LT(ai->CurrentVehicle()->SteeringAngle(), right);
  Steps(300);
  EXPECT_LT(ai->CurrentVehicle()->SteeringAngle(), 0);
  EXPECT_LT(ai->transform().position().x, 0);
}

TEST_F(AIDriverTest, WithoutASplineItWarnsOnceAndDrivesStraight) {
  // The capture must exist before the race starts, because the first pass already runs inside
  // Drive.
  engine::Log::Capture log;
  human->GetComponent<PlayerController>()->Drive(1);
  Steps(30);
  int warnings = 0;
  for (auto& line : log.Lines()) warnings += line.text.find("has no spline") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_GT(ai->CurrentVehicle()->Speed(), 0);
  EXPECT_NEAR(ai->CurrentVehicle()->SteeringAngle(), 0, 1e-6f);
}

}  // namespace
}  // namespace racetest
