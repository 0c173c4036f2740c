/*
 * Drops boxes onto a 40 by 40 slab, steps the simulation by 0.02 s a frame and checks when a
 * Rigidbody falls asleep and what wakes it. Tests build their bodies through Box, let time pass
 * with RunFor or Frame, then read IsSleeping, positions or contact counts. The fixture owns the
 * engine, and gtest makes a new fixture for each test, so no body or sleep state carries over.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {

struct SleepTest : ::testing::Test {
  SleepTest() {
    eng.SetFixedFrameTime(0.02f);
    auto* ground = eng.CreateObject("Ground");
    // Centred at -0.5 and 1 high, the slab has its top face at y = 0, so a box at rest has its
    // centre at 0.5.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  }
  engine::Rigidbody* Box(const char* name, glm::vec3 at, bool sleeps) {
    // The batch lives until Box returns, so it spans the position, the collider, the body and its
    // sleep setting.
    engine::Engine::CreationBatch batch(eng);
    auto* o = eng.CreateObject(name);
    o->transform().SetPosition(at);
    o->AddComponent<engine::BoxCollider>();
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetSleepWhenResting(sleeps);
    return rb;
  }
  engine::Engine eng;
};

TEST_F(SleepTest, RestingPropsSleepDrivenBodiesNever) {
  engine::Rigidbody* prop = Box("Brick", {0, 0.6f, 0}, true);
  engine::Rigidbody* racer = Box("Racer", {5, 0.6f, 0}, false);
  eng.RunFor(4.0f);
  EXPECT_TRUE(prop->IsSleeping());
  EXPECT_FALSE(racer->IsSleeping());
  // A sleeping prop still answers to what the game does to it.
  prop->SetVelocity({0, 0, 3});
  eng.RunFor(0.2f);
  EXPECT_FALSE(prop->IsSleeping());
  // At 3 units/s, 0.2 s covers 0.6 at most; the bound of 0.3 leaves room for friction.
  EXPECT_GT(prop->transform().position().z, 0.3f);
}

TEST_F(SleepTest, APropPlacedAtRestSleepsSoonAndOneInTheAirLandsFirst) {
  engine::Rigidbody* resting = Box("Crate", {0, 0.5f, 0}, true);  // on the ground
  engine::Rigidbody* dropped = Box("Dropped", {5, 3.0f, 0}, true);
  eng.RunFor(0.8f);
  EXPECT_TRUE(resting->IsSleeping()) << "still from the start: no two seconds' wait";
  EXPECT_FALSE(dropped->IsSleeping()) << "still falling";
  eng.RunFor(3.0f);
  EXPECT_NEAR(dropped->transform().position().y, 0.5f, 0.05f) << "it landed before it slept";
  EXPECT_TRUE(dropped->IsSleeping());
}

TEST_F(SleepTest, ASleepingPropWakesWhenSomethingRunsIntoIt) {
  engine::Rigidbody* prop = Box("Brick", {0, 0.6f, 0}, true);
  eng.RunFor(4.0f);
  ASSERT_TRUE(prop->IsSleeping());
  engine::Rigidbody* racer = Box("Racer", {0, 0.6f, -4}, false);
  for (int i = 0; i < 60; ++i) {
    // Set again before each frame so that friction and the hit can't stop the racer; its own y is
    // kept so that gravity still acts. 60 frames are 1.2 s, or up to 9.6 units at speed 8, against
    // a gap of 4.
    racer->SetVelocity({0, racer->velocity().y, 8});
    eng.Frame();
  }
  EXPECT_FALSE(prop->IsSleeping());
  EXPECT_GT(prop->transform().position().z, 0.5f);
}

// Counts the contact hooks of the object it sits on.
struct ContactCount : engine::Component {
  int begins = 0, stays = 0, ends = 0;
  void OnCollisionBegin(const engine::Collision&) override { ++begins; }
  void OnCollisionStay(const engine::Collision&) override { ++stays; }
  void OnCollisionEnd(const engine::Collision&) override { ++ends; }
};

TEST_F(SleepTest, ASleepingPropOnTheGroundHearsNothingUntilItWakes) {
  engine::Rigidbody* prop = Box("Brick", {0, 0.6f, 0}, true);
  auto* heard = prop->gameObject().AddComponent<ContactCount>();
  eng.RunFor(4.0f);
  ASSERT_TRUE(prop->IsSleeping());
  EXPECT_EQ(heard->begins, 1);
  const int stays = heard->stays;
  EXPECT_GT(stays, 0) << "while settling";
  eng.RunFor(1.0f);
  EXPECT_EQ(heard->stays, stays) << "asleep: no news every step";
  EXPECT_EQ(heard->ends, 0) << "and the contact has not ended";
  prop->SetVelocity({0, 0, 3});
  eng.RunFor(0.2f);
  EXPECT_GT(heard->stays, stays) << "awake again, sliding on the ground";
  // Waking carries the old contact on: a second begin would mean it had been dropped and found
  // again.
  EXPECT_EQ(heard->begins, 1);
}

}  // namespace
