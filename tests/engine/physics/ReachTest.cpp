// Bodies out of every anchor's reach wait out of the simulation and come
// back as they were when an anchor comes near.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

struct ReachTest : physicstest::PhysicsTest {
  ReachTest() {
    Box("Ground", {0, -0.5f, 100}, {20, 1, 240});
    anchor = &eng.CreateObject("Racer")->transform();
    world.AddActivationAnchor(*anchor);
  }
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  engine::Transform* anchor = nullptr;
};

TEST_F(ReachTest, FarBodiesWaitAndComeBackAsTheyWere) {
  engine::Rigidbody* near = Prop("Near", {0, 0.5f, 5}, false);
  engine::Rigidbody* crate = Prop("Crate", {0, 0.5f, 100}, true);
  eng.RunFor(1.0f);
  ASSERT_TRUE(crate->IsSleeping());
  engine::Rigidbody* ball = Prop("Flying", {0, 3, 60}, false);
  ball->SetUseGravity(false);
  ball->SetVelocity({0, 0, 5});
  world.SetActivationReach(20);
  eng.RunFor(1.0f);
  EXPECT_FALSE(world.IsHeldOutOfReach(*near));
  EXPECT_TRUE(world.IsHeldOutOfReach(*crate));
  ASSERT_TRUE(world.IsHeldOutOfReach(*ball));
  const float waitedAt = ball->transform().position().z;
  eng.RunFor(1.0f);
  EXPECT_EQ(ball->transform().position().z, waitedAt) << "out of the simulation, it does not move";
  EXPECT_FALSE(engine::Physics::Raycast({0, 3, waitedAt - 5}, {0, 0, 1}, 10)) << "nor do queries see it";

  // Moved by code while it waits: it comes back where it was put, and asleep
  // as it left.
  crate->transform().SetPosition({0, 0.5f, 120});
  anchor->SetPosition({0, 0, 115});
  eng.RunFor(0.5f);
  EXPECT_FALSE(world.IsHeldOutOfReach(*crate));
  EXPECT_TRUE(crate->IsSleeping());
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 0.5f, 110}, {0, 0, 1}, hit, 20));
  EXPECT_EQ(hit.rigidbody(), crate);
  EXPECT_NEAR(hit.point.z, 119.5f, 0.05f);
  EXPECT_TRUE(world.IsHeldOutOfReach(*near)) << "the racer left it behind";
  EXPECT_TRUE(world.IsHeldOutOfReach(*ball));

  // The flying one goes on with its speed.
  anchor->SetPosition({0, 0, waitedAt});
  eng.RunFor(0.5f);
  EXPECT_FALSE(world.IsHeldOutOfReach(*ball));
  EXPECT_GT(ball->transform().position().z, waitedAt + 1.0f);

  // No reach, nothing held.
  world.SetActivationReach(0);
  eng.RunFor(0.1f);
  EXPECT_FALSE(world.IsHeldOutOfReach(*near));
  EXPECT_FALSE(world.IsHeldOutOfReach(*crate));
}

// A pile held before it had settled into sleep (out of reach from the
// level's first steps) has stood still all the time it was away: it sleeps
// soon after it comes back, while one that left moving goes on moving.
TEST_F(ReachTest, StillTimeAwayCountsTowardsSleep) {
  world.SetActivationReach(20);
  engine::Rigidbody* crate = Prop("Crate", {0, 0.5f, 100}, true);
  engine::Rigidbody* ball = Prop("Rolling", {3, 3, 100}, true);
  ball->SetUseGravity(false);
  ball->SetVelocity({0, 0, 2});
  Steps(10);
  ASSERT_TRUE(world.IsHeldOutOfReach(*crate));
  ASSERT_TRUE(world.IsHeldOutOfReach(*ball));
  ASSERT_FALSE(crate->IsSleeping());
  eng.RunFor(3.0f);
  anchor->SetPosition({0, 0, 95});
  Steps(12);  // a round of reach checks, and a step or two more
  ASSERT_FALSE(world.IsHeldOutOfReach(*crate));
  ASSERT_FALSE(world.IsHeldOutOfReach(*ball));
  EXPECT_TRUE(crate->IsSleeping());
  EXPECT_FALSE(ball->IsSleeping());
  EXPECT_GT(ball->velocity().z, 1.9f);
}

// Still pieces far from every racer wait out of the simulation too; what
// reaches them finds them where they are: a racer coming near, a body
// let back in on top of one, a body put there by code, a ray cast at one.
TEST_F(ReachTest, FarStillPiecesAreThereForWhatReachesThem) {
  world.SetActivationReach(20);
  // Shelves high above the ground: whatever misses one falls a long way.
  Box("Shelf", {0, 3, 200}, {2, 0.2f, 2});
  Box("Other Shelf", {0, 3, 300}, {2, 0.2f, 2});
  Box("Far Shelf", {-40, 3, 500}, {2, 0.2f, 2});
  engine::Rigidbody* crate = Prop("Crate", {0, 3.6f, 200}, true);
  physicstest::ContactLog* coin = Log(Box("Coin", {5, 1, 400}, {1, 1, 1}));
  coin->GetComponent<engine::BoxCollider>()->SetTrigger(true);
  eng.RunFor(1.0f);
  ASSERT_TRUE(world.IsHeldOutOfReach(*crate));

  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 10, 300}, {0, -1, 0}, hit, 20)) << "a ray at a far piece";
  EXPECT_EQ(hit.collider->gameObject().Name(), "Other Shelf");
  EXPECT_NEAR(hit.point.y, 3.1f, 1e-3f);
  ASSERT_TRUE(engine::Physics::Raycast({0, 3, 150}, {0, 0, 1}, hit)) << "a long one along the track";
  EXPECT_EQ(hit.collider->gameObject().Name(), "Shelf");
  EXPECT_EQ(engine::Physics::OverlapSphere({0, 3, 300}, 1.5f).size(), 1u);

  // A body put down far away by code stands on what is there.
  engine::Rigidbody* box = Prop("Box", {-40, 3.6f, 500}, false);
  Steps(5);
  EXPECT_NEAR(box->transform().position().y, 3.6f, 0.05f);

  // A racer comes near: the crate is let back in on its shelf and stays there.
  anchor->SetPosition({0, 0, 195});
  eng.RunFor(1.0f);
  ASSERT_FALSE(world.IsHeldOutOfReach(*crate));
  EXPECT_NEAR(crate->transform().position().y, 3.6f, 0.05f);

  // A racer put down by code on a far trigger is told it is in it.
  engine::Rigidbody* racer = Mover("Racer Body", {0, 1, 195});
  racer->SetKinematic(true);
  Steps(2);
  racer->transform().SetPosition({5, 1, 400});
  anchor->SetPosition({5, 0, 400});
  Steps(2);
  EXPECT_EQ(coin->Count("trigger-begin:Racer Body"), 1);
}

}  // namespace
