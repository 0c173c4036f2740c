#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {

struct SleepTest : physicstest::PhysicsTest {
  SleepTest() {
    Ground("Ground");
  }
};

TEST_F(SleepTest, RestingPropsSleepDrivenBodiesNever) {
  engine::Rigidbody* prop = Prop("Brick", {0, 0.6f, 0}, true);
  engine::Rigidbody* racer = Prop("Racer", {5, 0.6f, 0}, false);
  eng.RunFor(4.0f);
  EXPECT_TRUE(prop->IsSleeping());
  EXPECT_FALSE(racer->IsSleeping());
  // A sleeping prop still answers to what the game does to it.
  prop->SetVelocity({0, 0, 3});
  eng.RunFor(0.2f);
  EXPECT_FALSE(prop->IsSleeping());
  EXPECT_GT(prop->transform().position().z, 0.3f);
  // Come to rest again, it sleeps within a second rather than Bullet's two.
  eng.RunFor(1.6f);
  EXPECT_TRUE(prop->IsSleeping());
}

TEST_F(SleepTest, APropPlacedAtRestSleepsSoonAndOneInTheAirLandsFirst) {
  engine::Rigidbody* resting = Prop("Crate", {0, 0.5f, 0}, true);  // on the ground
  engine::Rigidbody* dropped = Prop("Dropped", {5, 3.0f, 0}, true);
  eng.RunFor(0.8f);
  EXPECT_TRUE(resting->IsSleeping()) << "still from the start: no two seconds' wait";
  EXPECT_FALSE(dropped->IsSleeping()) << "still falling";
  eng.RunFor(3.0f);
  EXPECT_NEAR(dropped->transform().position().y, 0.5f, 0.05f) << "it landed before it slept";
  EXPECT_TRUE(dropped->IsSleeping());
}

TEST_F(SleepTest, ASleepingPropWakesWhenSomethingRunsIntoIt) {
  engine::Rigidbody* prop = Prop("Brick", {0, 0.6f, 0}, true);
  eng.RunFor(4.0f);
  ASSERT_TRUE(prop->IsSleeping());
  engine::Rigidbody* racer = Prop("Racer", {0, 0.6f, -4}, false);
  for (int i = 0; i < 60; ++i) {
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
  engine::Rigidbody* prop = Prop("Brick", {0, 0.6f, 0}, true);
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
  EXPECT_EQ(heard->begins, 1);
}

}  // namespace

// Pieces left alone long enough to be skipped (asleep, or not looked at
// since they stopped) are still found where the game then puts them: moved
// through a parent, moved directly, or switched to another layer.
TEST_F(SleepTest, StillPiecesAreFollowedWhenTheGameMovesThemAgain) {
  struct Case {
    const char* what;
    bool body, kinematic;  // a static collider when !body
    bool throughParent;
  };
  const Case cases[] = {
      {"static collider, its parent moved", false, false, true},
      {"static collider, moved itself", false, false, false},
      {"kinematic body asleep, its parent moved", true, true, true},
      {"kinematic body asleep, moved itself", true, true, false},
      {"sleeping prop, its parent moved", true, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const float x = -15.0f + 6.0f * static_cast<float>(n++);
    engine::GameObject* holder = eng.CreateObject(std::string(c.what) + " holder");
    holder->transform().SetPosition({x, 0, 0});
    engine::GameObject* piece = eng.CreateObject(c.what, &holder->transform());
    piece->transform().SetLocalPosition({0, 0.5f, 0});
    piece->AddComponent<engine::BoxCollider>();
    engine::Rigidbody* rb = nullptr;
    if (c.body) {
      rb = piece->AddComponent<engine::Rigidbody>();
      rb->SetKinematic(c.kinematic);
      rb->SetSleepWhenResting(true);
    }
    eng.RunFor(3.0f);
    if (rb) EXPECT_TRUE(rb->IsSleeping()) << c.what;
    engine::Transform& moved = c.throughParent ? holder->transform() : piece->transform();
    moved.SetPosition(moved.position() + glm::vec3(0, 0, 10));
    eng.RunFor(0.1f);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({x, 0.5f, 5}, {0, 0, 1}, hit, 20)) << c.what;
    EXPECT_EQ(&hit.collider->gameObject(), piece) << c.what;
    EXPECT_NEAR(hit.point.z, 9.5f, 0.05f) << c.what;
    EXPECT_FALSE(engine::Physics::Raycast({x, 0.5f, -5}, {0, 0, 1}, 8)) << c.what << ": nothing left behind";

    piece->SetLayer(3);
    eng.RunFor(0.1f);
    EXPECT_FALSE(engine::Physics::Raycast({x, 0.5f, 5}, {0, 0, 1}, 20, ~(1u << 3))) << c.what << ": a new layer";
    EXPECT_TRUE(engine::Physics::Raycast({x, 0.5f, 5}, {0, 0, 1}, 20, 1u << 3)) << c.what;
  }
}
