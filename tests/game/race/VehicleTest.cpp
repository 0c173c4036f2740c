/*
 * Checks the arithmetic of a vehicle's Drive, and the brake, boost and colour state around it.
 * Each Drive eases the steering angle and the speed by one fixed step, applies boosts and
 * handicap, and writes the result straight to the velocity of the racer's body; the physics step
 * then moves the body. Many tests therefore call Drive without running frames and compare the
 * result with a formula. Brakes, in contrast, end by engine time and need RunFor.
 */
#include "game/race/Vehicle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RaceFixture.h"
#include "engine/render/Renderer.h"
#include "game/race/ColorScheme.h"

namespace racetest {
namespace {

// Step length behind the expected values; it must match the fixture's fixed frame time.
constexpr float h = 0.02f;

// Tests call Drive on the vehicle directly, bypassing Player and controller, so no race has to be
// started first.
class VehicleTest : public RaceTest {
 protected:
  VehicleTest() {
    racer = Racer("Car", {0, 0, 0}, Driver::Human);
    vehicle = racer->CurrentVehicle();
    // The body is the racer's; the pointer is kept so that tests can read and overwrite the
    // velocity that Drive sets.
    body = vehicle->Body();
  }
  // Drives once per physics step, as a driver does.
  void DriveSteps(float steering, int steps) {
    for (int i = 0; i < steps; ++i) {
      vehicle->Drive(steering);
      Steps(1);
    }
  }
  glm::vec3 Velocity() const { return body->velocity(); }

  Player* racer = nullptr;
  Vehicle* vehicle = nullptr;
  engine::Rigidbody* body = nullptr;
};

TEST_F(VehicleTest, TakesTheRacersBodyAndDefaults) {
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body, racer->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(vehicle->Speed(), 0);
  EXPECT_EQ(vehicle->Handicap(), 1);
  EXPECT_EQ(vehicle->NumBoosts(), 0);
  EXPECT_FALSE(vehicle->IsBraked());
  EXPECT_EQ(vehicle->SwitchOrigin(), glm::vec3(0));
}

TEST_F(VehicleTest, StraightFromRestSpeedStartsAtTheStepLengthAndApproachesTheTarget) {
  vehicle->Drive(0);
  EXPECT_FLOAT_EQ(vehicle->Speed(), h);
  EXPECT_EQ(vehicle->SteeringAngle(), 0);
  // Read before any step has run: Drive sets the velocity itself rather than applying a force that
  // needs the next step.
  EXPECT_EQ(Velocity(), glm::vec3(0, 0, h));
  Steps(1);
  float previous = vehicle->Speed();
  for (int i = 0; i < 300; ++i) {
    vehicle->Drive(0);
    ASSERT_GT(vehicle->Speed(), previous);
    ASSERT_LE(vehicle->Speed(), vehicle->speed) << "never above the target from below";
    previous = vehicle->Speed();
    Steps(1);
  }
  // One call before the loop and 300 in it make 301: 1 - 0.98^301 is about 0.998.
  EXPECT_NEAR(vehicle->Speed(), 1 - std::pow(1 - h, 301.0f), 1e-4f);
  EXPECT_EQ(Velocity().x, 0);
  EXPECT_NEAR(Velocity().z, vehicle->Speed(), 1e-5f);
  EXPECT_GT(racer->transform().position().z, 1.0f);
}

// With constSpeed the velocity is turned by the steering angle and keeps its length. Without it
// the forward part stays at the full speed and speed * sin(angle) is added sideways, so the total
// grows.
TEST_F(VehicleTest, FullSteeringTurnsTheVelocityOrAddsSidewaysSpeed) {
  for (bool constSpeed : {true, false}) {
    SCOPED_TRACE(constSpeed ? "constSpeed" : "sideways");
    Vehicle* v = Racer(constSpeed ? "Turner" : "Slider", {constSpeed ? 5.0f : -5.0f, 0, 0}, Driver::AI,
                       {{"constSpeed", constSpeed}})
                     ->CurrentVehicle();
    // Starting at the target leaves no speed gap to ease, so the steering is the only thing that
    // changes in the loop.
    v->SetSpeed(1);
    float previousAngle = 0;
    for (int i = 0; i < 200; ++i) {
      v->Drive(1);
      ASSERT_GT(v->SteeringAngle(), previousAngle);
      ASSERT_LT(v->SteeringAngle(), 45.0f);
      previousAngle = v->SteeringAngle();
      const glm::vec3 velocity = v->Body()->velocity();
      const float theta = v->SteeringAngle() * 3.14159265f / 180;
      if (constSpeed) {
        ASSERT_NEAR(std::hypot(velocity.x, velocity.z), 1.0f, 1e-5f);
      } else {
        ASSERT_FLOAT_EQ(velocity.z, 1.0f);
        ASSERT_NEAR(velocity.x, std::sin(theta), 1e-5f);
      }
    }
    // 0.2 per second closes 0.4 % of the gap to 45 degrees per step.
    EXPECT_NEAR(v->SteeringAngle(), 45 * (1 - std::pow(1 - 0.2f * h, 200.0f)), 0.01f);
    v->Drive(-1);
    EXPECT_LT(v->SteeringAngle(), previousAngle);
  }
}

// A boost counts twice. The target is speed * 1.5^n without a limit, and the body then moves at
// the eased speed times 1.5^n, limited to 2.5. For n = 2 that is 2.25 * 2.25 = 5.0625; for n = 3
// the factor 3.375 is cut to 2.5, giving 3.375 * 2.5 = 8.4375.
TEST_F(VehicleTest, BoostsMultiplyTheTargetAndAgainTheBodySpeedUpToTwoAndAHalfTimes) {
  struct Case {
    int boosts;
    float settled, body;
  };
  for (Case c : {Case{0, 1, 1}, Case{1, 1.5f, 2.25f}, Case{2, 2.25f, 5.0625f}, Case{3, 3.375f, 8.4375f}}) {
    SCOPED_TRACE(c.boosts);
    vehicle->SetNumBoosts(c.boosts);
    // Puts the vehicle at its boosted target, so that easing adds nothing and the factors show
    // alone.
    vehicle->SetSpeed(c.settled);
    vehicle->Drive(0);
    EXPECT_FLOAT_EQ(vehicle->Speed(), c.settled);
    EXPECT_FLOAT_EQ(Velocity().z, c.body);
  }
  // From rest the boosted target is approached, not jumped to.
  vehicle->SetNumBoosts(1);
  vehicle->SetSpeed(0);
  vehicle->Drive(0);
  // The eased speed is 1.5 * 0.02 = 0.03, and the body gets the factor again: 0.045.
  EXPECT_FLOAT_EQ(vehicle->Speed(), 1.5f * h);
  EXPECT_FLOAT_EQ(Velocity().z, 1.5f * 1.5f * h);
}

TEST_F(VehicleTest, HandicapMultipliesTheEasedSpeedAndCompounds) {
  vehicle->SetHandicap(0.9f);
  vehicle->SetSpeed(1);
  DriveSteps(0, 1);
  // From the target easing adds nothing, so one call gives 1 * 0.9. The product is stored as the
  // new speed, which is why the next call multiplies again.
  EXPECT_FLOAT_EQ(vehicle->Speed(), 0.9f);
  DriveSteps(0, 2000);
  // Fixed point of s = (s + (1 - s) h) * 0.9, far below 0.9 * speed.
  const float settled = 0.9f * h / (1 - 0.9f * (1 - h));
  EXPECT_NEAR(vehicle->Speed(), settled, 1e-4f);
}

TEST_F(VehicleTest, WhileBrakedDriveChangesNothing) {
  vehicle->SetSpeed(0.5f);
  vehicle->Drive(1);
  // A velocity that Drive would not produce, so that a write by Drive would show. No frames are
  // run, which leaves physics no chance to change it either.
  body->SetVelocity({0.3f, 0, 4});
  vehicle->Brake();
  ASSERT_TRUE(vehicle->IsBraked());
  const float angle = vehicle->SteeringAngle();
  const float speed = vehicle->Speed();
  for (int i = 0; i < 10; ++i) vehicle->Drive(-1);
  EXPECT_EQ(vehicle->SteeringAngle(), angle);
  EXPECT_EQ(vehicle->Speed(), speed);
  EXPECT_EQ(Velocity(), glm::vec3(0.3f, 0, 4));
}

// A brake lasts 2 s. The second one, at 1 s, moves the end to 3 s; if the first timer still
// counted, the vehicle would be free at 2 s.
TEST_F(VehicleTest, ABrakeDuringABrakeWaitsTheFullDurationAgain) {
  vehicle->Brake();
  eng.RunFor(1.0f);
  EXPECT_TRUE(vehicle->IsBraked());
  vehicle->Brake();
  eng.RunFor(1.9f);
  EXPECT_TRUE(vehicle->IsBraked()) << "2.9 s after the first brake";
  eng.RunFor(0.2f);
  EXPECT_FALSE(vehicle->IsBraked()) << "3.1 s after the first brake";
  vehicle->Drive(0);
  // Free again, the vehicle eases from rest as usual, with no catching up for the braked time.
  EXPECT_FLOAT_EQ(vehicle->Speed(), h);
}

TEST_F(VehicleTest, SettingNumBoostsNotifiesEveryTime) {
  std::vector<bool> notified;
  vehicle->onBoostChanged.AddListener([&](bool on) { notified.push_back(on); });
  // The listener gets whether the count is above zero, not whether it changed: setting 2 twice
  // notifies twice.
  for (int n : {0, 1, 2, 2, 0}) vehicle->SetNumBoosts(n);
  EXPECT_EQ(notified, (std::vector<bool>{false, true, true, true, false}));
}

TEST_F(VehicleTest, ColourSchemeGoesToEachRenderersOwnMaterial) {
  auto* renderer = vehicle->GetComponent<engine::Renderer>();
  // Loaded from the same path that the fixture gives to its racers by default.
  auto red = engine::Assets::Load<ColorScheme>("colors/red.json");
  // The racer coloured its vehicle at creation.
  EXPECT_TRUE(renderer->HasInstancedMaterials());
  EXPECT_EQ(renderer->MaterialAt(0)->GetColor("_Color1"), red->color1);
  EXPECT_EQ(renderer->MaterialAt(0)->GetColor("_Color2"), red->color2);

  Player* other = Racer("Other", {5, 0, 0}, Driver::AI, {}, {{"colorScheme", "colors/blue.json"}});
  auto blue = engine::Assets::Load<ColorScheme>("colors/blue.json");
  auto* otherRenderer = other->CurrentVehicle()->GetComponent<engine::Renderer>();
  EXPECT_EQ(otherRenderer->MaterialAt(0)->GetColor("_Color1"), blue->color1);
  EXPECT_EQ(renderer->MaterialAt(0)->GetColor("_Color1"), red->color1) << "shared material not recoloured";
  // The colours go into the renderer's own copy; writing them to the shared material would
  // recolour the other racers that use it.
  EXPECT_NE(renderer->sharedMaterials[0]->GetColor("_Color1"), red->color1);
}

// Needs no engine, hence a plain TEST. A colour may be a hex string or a list of channels, and
// alpha becomes 1 when it is not given.
TEST(ColorSchemeTest, ReadsBothColoursAndNamesTheFileOfABadOne) {
  auto scheme = ColorScheme::FromJson({{"color1", "#ff0000"}, {"color2", {0, 0, 1}}}, "colors/x.json");
  EXPECT_EQ(scheme->color1, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(scheme->color2, (engine::Color{0, 0, 1, 1}));
  try {
    ColorScheme::FromJson({{"color1", "#ff0000"}}, "colors/x.json");
    FAIL() << "a scheme without color2 loaded";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(e.File(), "colors/x.json");
    EXPECT_EQ(e.Field(), "color2");
  }
  // A colour name is not accepted as a string form; the load throws instead of falling back to a
  // default.
  EXPECT_THROW(ColorScheme::FromJson({{"color1", "red"}, {"color2", "#000000"}}, "colors/x.json"), engine::ContentError);
}

}  // namespace
}  // namespace racetest
