/*
 * Checks which contact events colliders and bodies hear, how often and in what order. A test
 * builds a small scene, attaches logs that record begin, stay and end, advances the world by fixed
 * steps and compares the logs. Triggers report a pair for each child collider, while solid
 * collisions are reported once per body. Callbacks that destroy or deactivate a party run in the
 * middle of delivery, so those tests also fix what may still arrive afterwards. Layers, thin walls
 * and moved static colliders are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"

using namespace physicstest;

namespace {

using Events = std::vector<std::string>;

// A body driven through a trigger box along +z at 10 m/s.
struct TriggerTest : PhysicsTest {
  // The gate fills z from 1.75 to 2.25 and has no body of its own, so it is a static trigger
  // unless a test adds one.
  TriggerTest() {
    gate = Box("gate", {0, 0, 2}, {2, 2, 0.5f});
    gate->SetTrigger(true);
    gateLog = Log(gate);
  }
  // Returns the body it was given, so that creating and launching fit in one expression.
  Rigidbody* Drive(Rigidbody* rb) {
    rb->SetVelocity({0, 0, 10});
    return rb;
  }
  BoxCollider* gate;
  ContactLog* gateLog;
};

TEST_F(TriggerTest, BeginStayEndOncePerPairOnBothSides) {
  auto* car = Drive(Mover("car", {0, 0, 0}, 0.3f));
  auto* carLog = Log(car);
  // At 0.02 s a step this is 1.2 s and 12 m of travel, well past the gate.
  Steps(60);
  EXPECT_EQ(gateLog->Edges(), (Events{"trigger-begin:car", "trigger-end:car"}));
  EXPECT_EQ(carLog->Edges(), (Events{"trigger-begin:gate", "trigger-end:gate"}));
  EXPECT_GE(gateLog->Count("trigger-stay:car"), 1);
  // Both sides of a pair must be told in the same steps, so their stay counts match whatever the
  // exact number is.
  EXPECT_EQ(gateLog->Count("trigger-stay:car"), carLog->Count("trigger-stay:gate"));
  // Stays come only between the begin and the end.
  EXPECT_EQ(gateLog->events.front(), "trigger-begin:car");
  EXPECT_EQ(gateLog->events.back(), "trigger-end:car");
  // A trigger takes no part in the response: the car went straight through.
  EXPECT_NEAR(car->velocity().z, 10, 1e-4f);
}

TEST_F(TriggerTest, EachChildColliderOfABodyIsItsOwnPair) {
  GameObject* car = Object("car", {0, 0, -2});
  auto* rb = car->AddComponent<Rigidbody>();
  // Without gravity the car keeps its height and flies straight through the gate.
  rb->SetUseGravity(false);
  Box("left", {-0.5f, 0, -2}, {0.4f, 0.4f, 0.4f}, &car->transform());
  Box("right", {0.5f, 0, -2}, {0.4f, 0.4f, 0.4f}, &car->transform());
  auto* carLog = Log(car);
  Drive(rb);
  Steps(80);
  Events gateEdges = gateLog->Edges();
  // Both children enter in the same step and their order is not part of the rule, so the names are
  // sorted before comparing.
  std::sort(gateEdges.begin(), gateEdges.end());
  EXPECT_EQ(gateEdges, (Events{"trigger-begin:left", "trigger-begin:right", "trigger-end:left", "trigger-end:right"}));
  // The body's object hears of the gate once per child collider.
  EXPECT_EQ(carLog->Count("trigger-begin:gate"), 2);
  EXPECT_EQ(carLog->Count("trigger-end:gate"), 2);
}

TEST_F(TriggerTest, AttachedRigidbodyIsTheNearestBodyAbove) {
  GameObject* car = Object("car", {0, 0, 0});
  auto* rb = car->AddComponent<Rigidbody>();
  // An object without a body between the two: the search has to go on upward past it.
  GameObject* vehicle = Object("vehicle", {0, 0, 0}, &car->transform());
  auto* wheel = Box("wheel", {0, 0, 0}, {1, 1, 1}, &vehicle->transform());
  // Asked before any step has run, so the answer must not depend on the simulation having seen the
  // objects.
  EXPECT_EQ(wheel->attachedRigidbody(), rb);
  EXPECT_EQ(gate->attachedRigidbody(), nullptr);
  Steps(1);
  EXPECT_EQ(wheel->attachedRigidbody(), rb);
  // A disabled body no longer counts as attached, and no other one stands above it.
  car->GetComponent<Rigidbody>()->SetEnabled(false);
  EXPECT_EQ(wheel->attachedRigidbody(), nullptr);
}

TEST_F(TriggerTest, StaticTriggersIgnoreStaticColliders) {
  // Overlaps the gate, but neither side has a body, so the pair is not reported at all.
  Box("wall", {0, 0, 2}, {1, 1, 1});
  Steps(5);
  EXPECT_TRUE(gateLog->events.empty());
}

TEST_F(TriggerTest, TriggerOnAKinematicBodySeesStaticColliders) {
  Box("wall", {5, 0, 2}, {1, 1, 1});
  auto* rb = gate->gameObject().AddComponent<Rigidbody>();
  // A kinematic body is enough to make the gate's pairs with static colliders count. While it is
  // still 5 m away in x nothing is heard; moving onto the wall gives the begin.
  rb->SetKinematic(true);
  Steps(2);
  EXPECT_TRUE(gateLog->events.empty());
  rb->MovePosition({5, 0, 2});
  Steps(3);
  EXPECT_EQ(gateLog->Edges(), (Events{"trigger-begin:wall"}));
}

TEST_F(TriggerTest, DestroyingTheOtherInsideBeginIsSafe) {
  auto* car = Drive(Mover("car", {0, 0, 0}, 0.3f));
  engine::Ref<Rigidbody> carRef = car;
  gateLog->onEvent = [&](const std::string& kind, Collider* other, const Collision*) {
    // Destruction waits for the end of the frame, so the other collider is still valid for the
    // rest of this callback.
    if (kind == "trigger-begin") engine::Destroy(&other->gameObject());
  };
  Steps(60);
  EXPECT_FALSE(carRef.Alive());
  // Gone at the end of the frame: no stay, and no end to a collider that
  // no longer exists.
  EXPECT_EQ(gateLog->events, (Events{"trigger-begin:car"}));
}

TEST_F(TriggerTest, DeactivatingInsideACallbackStopsFurtherDeliveryAndReactivationBeginsAgain) {
  // Two triggers overlapped in the same step: the first deactivates the car.
  auto* second = Box("second", {0, 0, 2}, {2, 2, 0.5f});
  second->SetTrigger(true);
  auto* secondLog = Log(second);
  auto* car = Drive(Mover("car", {0, 0, 0}, 0.3f));
  auto* carLog = Log(car);
  // Shared by both triggers, so whichever is told first switches the car off. It stays false
  // afterwards, which lets the car remain active when it returns below.
  bool once = true;
  auto deactivate = [&](const std::string& kind, Collider* other, const Collision*) {
    if (kind == "trigger-begin" && once) {
      once = false;
      other->gameObject().SetActive(false);
    }
  };
  gateLog->onEvent = deactivate;
  secondLog->onEvent = deactivate;
  Steps(20);
  // The sum is one because the second trigger's begin, due in the same step, must be dropped once
  // the car is inactive.
  EXPECT_EQ(gateLog->Count("trigger-begin:car") + secondLog->Count("trigger-begin:car"), 1);
  // The car may have heard of the one trigger delivered before it went away,
  // of nothing after.
  EXPECT_LE(carLog->events.size(), 1u);
  // Nothing more while the car is away; the trigger that saw it hears it leave.
  EXPECT_EQ(gateLog->Count("trigger-stay:car") + secondLog->Count("trigger-stay:car"), 0);
  EXPECT_EQ(gateLog->Count("trigger-end:car") + secondLog->Count("trigger-end:car"), 1);

  // Which trigger the car heard of first follows the objects' ids, so the
  // car's own log starts over too.
  gateLog->events.clear();
  secondLog->events.clear();
  carLog->events.clear();
  // Placed at rest inside both triggers, so coming back counts as a new overlap with each of them.
  car->transform().SetPosition({0, 0, 2});
  car->SetVelocity({0, 0, 0});
  car->gameObject().SetActive(true);
  Steps(2);
  EXPECT_EQ(gateLog->Count("trigger-begin:car"), 1);
  EXPECT_EQ(secondLog->Count("trigger-begin:car"), 1);
  EXPECT_EQ(carLog->Count("trigger-begin:gate"), 1);
  EXPECT_EQ(carLog->Count("trigger-begin:second"), 1);
}

TEST_F(TriggerTest, DisablingTheTriggerEndsItsPairs) {
  // Starts inside the gate, so the begin comes without any movement.
  auto* car = Mover("car", {0, 0, 2}, 0.3f);
  auto* carLog = Log(car);
  Steps(3);
  ASSERT_EQ(carLog->Count("trigger-begin:gate"), 1);
  gate->SetEnabled(false);
  Steps(3);
  EXPECT_EQ(carLog->Edges(), (Events{"trigger-begin:gate", "trigger-end:gate"}));
  gate->SetEnabled(true);
  Steps(2);
  // Switching the trigger on again opens a new pair, hence a second begin although the car never
  // left.
  EXPECT_EQ(carLog->Count("trigger-begin:gate"), 2);
}

TEST_F(TriggerTest, LayerMatrixFiltersTriggers) {
  gate->gameObject().SetLayer(9);
  auto* car = Mover("car", {0, 0, 2}, 0.3f);
  car->gameObject().SetLayer(8);
  engine::Physics::SetLayerCollision(8, 9, false);
  // Set as (8, 9) and read as (9, 8): the matrix is symmetric.
  EXPECT_FALSE(engine::Physics::GetLayerCollision(9, 8));
  Steps(3);
  EXPECT_TRUE(gateLog->events.empty());
  engine::Physics::SetLayerCollision(8, 9, true);
  Steps(2);
  EXPECT_EQ(gateLog->Count("trigger-begin:car"), 1);
  // A layer changed at run time is seen at the next step.
  car->gameObject().SetLayer(10);
  engine::Physics::SetLayerCollision(10, 9, false);
  // The car has not moved, yet its pair ends because the new layer no longer meets the gate's.
  Steps(2);
  EXPECT_EQ(gateLog->Count("trigger-end:car"), 1);
}

TEST_F(PhysicsTest, LayerOutOfRangeIsAClearError) {
  // Valid layers are 0 to 31, so 32 and -1 are the first values outside on either side.
  EXPECT_THROW(engine::Physics::SetLayerCollision(32, 0, false), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(engine::Physics::GetLayerCollision(0, -1), engine::ArgumentOutOfRangeError);
}

// ---- collisions -----------------------------------------------------------------

TEST_F(PhysicsTest, CollisionBeginStayEndWithTheOtherPartyAndItsBody) {
  auto* ground = Ground();
  auto* groundLog = Log(ground);
  auto* crate = Box("crate", {0, 2, 0}, {1, 1, 1});
  auto* rb = crate->gameObject().AddComponent<Rigidbody>();
  auto* crateLog = Log(crate);
  Steps(60);
  ASSERT_EQ(crateLog->Count("collision-begin:ground"), 1);
  ASSERT_EQ(groundLog->Count("collision-begin:crate"), 1);
  EXPECT_GT(crateLog->Count("collision-stay:ground"), 10);

  // A reference into the log's vector, so it must be used before further steps add collisions and
  // may move the elements.
  const Collision& onCrate = crateLog->collisions.front();
  EXPECT_EQ(onCrate.collider, ground);
  // The ground has no body, so only the collider identifies it.
  EXPECT_EQ(onCrate.rigidbody, nullptr);
  EXPECT_FALSE(onCrate.contacts.empty());
  for (auto& c : onCrate.contacts) {
    EXPECT_NEAR(c.normal.y, 1, 1e-3f);  // from the ground toward the crate
    EXPECT_EQ(c.thisCollider, crate);
    EXPECT_EQ(c.otherCollider, ground);
  }
  // The impact: the ground meets the falling crate from below.
  EXPECT_GT(onCrate.relativeVelocity.y, 4);

  const Collision& onGround = groundLog->collisions.front();
  EXPECT_EQ(onGround.collider, crate);
  EXPECT_EQ(onGround.rigidbody, rb);
  EXPECT_EQ(onGround.gameObject, &crate->gameObject());
  // The same contact seen from the other side has its normal reversed.
  EXPECT_NEAR(onGround.contacts.front().normal.y, -1, 1e-3f);

  // Lifted away: the contact ends on both sides.
  rb->SetUseGravity(false);
  rb->SetVelocity({0, 0, 0});
  crate->transform().SetPosition({0, 5, 0});
  Steps(2);
  EXPECT_EQ(crateLog->Edges(), (Events{"collision-begin:ground", "collision-end:ground"}));
  EXPECT_EQ(groundLog->Edges(), (Events{"collision-begin:crate", "collision-end:crate"}));
}

TEST_F(PhysicsTest, ABodyWithSeveralCollidersTouchesAPartyOnce) {
  auto* ground = Ground();
  auto* groundLog = Log(ground);
  GameObject* car = Object("car", {0, 1, 0});
  auto* rb = car->AddComponent<Rigidbody>();
  // Keeps the car level, so both boxes rest on the ground and both supply contacts.
  rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  Box("front", {0, 1, 1}, {1, 1, 1}, &car->transform());
  Box("back", {0, 1, -1}, {1, 1, 1}, &car->transform());
  auto* carLog = Log(car);
  Steps(60);
  // One begin for two touching boxes, and the ground hears the name of the body's object and not
  // those of the children. Triggers differ: there each child is its own pair.
  EXPECT_EQ(carLog->Edges(), (Events{"collision-begin:ground"}));
  EXPECT_EQ(groundLog->Edges(), (Events{"collision-begin:car"}));
  // Contacts come from both children.
  bool front = false, back = false;
  for (auto& c : carLog->collisions.back().contacts) {
    front |= c.thisCollider->gameObject().Name() == "front";
    back |= c.thisCollider->gameObject().Name() == "back";
  }
  EXPECT_TRUE(front && back);
}

TEST_F(PhysicsTest, TwoBodiesSeeEachOthersBody) {
  auto* a = Mover("a", {0, 0, 0}, 0.5f);
  auto* b = Mover("b", {3, 0, 0}, 0.5f);
  auto* logA = Log(a);
  auto* logB = Log(b);
  a->SetVelocity({10, 0, 0});
  // At 10 m/s the 20 steps would cover 4 m, more than the 3 m between the two centres.
  Steps(20);
  ASSERT_EQ(logA->Count("collision-begin:b"), 1);
  ASSERT_EQ(logB->Count("collision-begin:a"), 1);
  EXPECT_EQ(logA->collisions.front().rigidbody, b);
  EXPECT_EQ(logB->collisions.front().rigidbody, a);
  // The velocity is that of the other party as seen from the listener: a at 10 minus b at 0.
  EXPECT_NEAR(logB->collisions.front().relativeVelocity.x, 10, 1e-3f);
  EXPECT_GT(b->velocity().x, 1);
}

TEST_F(PhysicsTest, KinematicAgainstStaticReportsNothing) {
  auto* wall = Box("wall", {0, 0, 0}, {1, 1, 1});
  auto* wallLog = Log(wall);
  // Overlaps the wall by half its height, so the silence is due to the pairing rule and not to
  // distance.
  auto* crate = Box("crate", {0, 0.5f, 0}, {1, 1, 1});
  crate->gameObject().AddComponent<Rigidbody>()->SetKinematic(true);
  Steps(3);
  EXPECT_TRUE(wallLog->events.empty());
}

TEST_F(PhysicsTest, LayerMatrixLetsBodiesPassThrough) {
  auto* ground = Ground();
  ground->gameObject().SetLayer(3);
  auto* crate = Box("crate", {0, 2, 0}, {1, 1, 1});
  crate->gameObject().SetLayer(4);
  crate->gameObject().AddComponent<Rigidbody>();
  auto* log = Log(crate);
  engine::Physics::SetLayerCollision(3, 4, false);
  Steps(60);
  EXPECT_TRUE(log->events.empty());
  // Resting on the ground would leave the centre at 0.5, so below -1 it has clearly fallen
  // through.
  EXPECT_LT(crate->transform().position().y, -1);
}

TEST_F(PhysicsTest, ChildCollidersOnAnIgnoredLayerPassThrough) {
  auto* ground = Ground();
  ground->gameObject().SetLayer(3);
  GameObject* car = Object("car", {0, 2, 0});
  car->AddComponent<Rigidbody>()->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  Box("hull", {0, 2, 0}, {1, 1, 1}, &car->transform());
  // Sits 1.5 m below the hull. Were it to collide, the car would come to rest 1.5 m higher than
  // expected.
  auto* ghost = Box("ghost", {0, 0.5f, 0}, {1, 1, 1}, &car->transform());
  ghost->gameObject().SetLayer(5);
  engine::Physics::SetLayerCollision(3, 5, false);
  Steps(80);
  // The hull lands; the ghost child below it sinks into the ground unhindered.
  EXPECT_NEAR(car->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, DestroyOrDeactivateInsideCollisionCallbacksIsSafe) {
  Ground();
  auto* a = Box("a", {-3, 1, 0}, {1, 1, 1});
  a->gameObject().AddComponent<Rigidbody>();
  auto* b = Box("b", {3, 1, 0}, {1, 1, 1});
  b->gameObject().AddComponent<Rigidbody>();
  auto* logA = Log(a);
  auto* logB = Log(b);
  engine::Ref<ContactLog> aliveA = logA;
  logA->onEvent = [&](const std::string& kind, Collider*, const Collision*) {
    // The listener destroys its own object here, not the other party's.
    if (kind == "collision-begin") engine::Destroy(&a->gameObject());
  };
  logB->onEvent = [&](const std::string& kind, Collider*, const Collision*) {
    if (kind == "collision-begin") b->gameObject().SetActive(false);
  };
  Steps(60);
  EXPECT_FALSE(aliveA.Alive());
  // A deactivated listener hears neither a stay nor an end for the contact that was open.
  EXPECT_EQ(logB->events, (Events{"collision-begin:ground"}));
}

TEST_F(PhysicsTest, TheSurvivorHearsTheEndWhenTheOtherPartyIsDestroyedOrDeactivated) {
  auto* ground = Ground();
  auto* groundLog = Log(ground);
  auto* destroyed = Box("destroyed", {-3, 1, 0}, {1, 1, 1});
  destroyed->gameObject().AddComponent<Rigidbody>();
  auto* deactivated = Box("deactivated", {3, 1, 0}, {1, 1, 1});
  deactivated->gameObject().AddComponent<Rigidbody>();
  Steps(30);
  ASSERT_EQ(groundLog->Count("collision-begin:destroyed"), 1);
  ASSERT_EQ(groundLog->Count("collision-begin:deactivated"), 1);
  // Both lists are cleared together, since the loop below pairs event i with collision i.
  groundLog->events.clear();
  groundLog->collisions.clear();
  engine::Destroy(&destroyed->gameObject());
  deactivated->gameObject().SetActive(false);
  Steps(2);
  // A destroyed party cannot be named any more: "?" is an end without one.
  Events edges = groundLog->Edges();
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(edges, (Events{"collision-end:?", "collision-end:deactivated"}));
  for (std::size_t i = 0; i < groundLog->events.size(); ++i) {
    if (groundLog->events[i].rfind("collision-end", 0) != 0) continue;
    const Collision& c = groundLog->collisions[i];
    // An end either names the other party in full, with object, collider and body, or not at all.
    // In both cases it carries no contacts.
    const bool named = c.gameObject != nullptr;
    EXPECT_EQ(c.collider != nullptr, named);
    EXPECT_EQ(c.rigidbody != nullptr, named);
    EXPECT_TRUE(c.contacts.empty());
  }
}

TEST_F(PhysicsTest, FastProjectileWithContinuousDetectionStopsAtAThinWall) {
  auto* wall = Box("wall", {0, 0, 5}, {4, 4, 0.05f});
  (void)wall;
  struct Shot {
    engine::CollisionDetectionMode mode;
    // Discrete checks only the places where a step ends: from z 0 to 8 the bullet is never inside
    // the wall at 4.975 to 5.025. Continuous has to stop it on the way.
    bool passes;
  } shots[] = {{engine::CollisionDetectionMode::Discrete, true}, {engine::CollisionDetectionMode::Continuous, false}};
  for (auto& s : shots) {
    auto* bullet = Mover("bullet", {0, 0, 0}, 0.05f);
    bullet->SetCollisionDetection(s.mode);
    bullet->SetVelocity({0, 0, 400});  // 8 m per step, the wall is 5 cm thick
    Steps(5);
    EXPECT_EQ(bullet->position().z > 5, s.passes) << static_cast<int>(s.mode) << " z " << bullet->position().z;
    engine::Destroy(&bullet->gameObject());
    // Destruction is normally put off, so it is forced here to have the first bullet gone before
    // the next one starts from the same place.
    eng.FlushDestruction();
  }
}

TEST_F(PhysicsTest, StaticColliderMovedByCodeIsFollowed) {
  auto* crate = Box("crate", {0, 1, 0}, {1, 1, 1});
  crate->gameObject().AddComponent<Rigidbody>();
  Steps(1);
  // Starts 100 m away, so the crate falls freely until the floor is brought under it.
  auto* floor = Box("floor", {100, -0.5f, 0}, {4, 1, 4});
  auto* log = Log(floor);
  Steps(1);
  // A plain change of the transform without any body; the world has to notice it and move the
  // collider along.
  floor->transform().SetPosition({0, -0.5f, 0});
  Steps(60);
  EXPECT_EQ(log->Count("collision-begin:crate"), 1);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
}

}  // namespace

namespace {

// A body of many colliders in a trigger zone hears of every pair each step,
// and the components that leave the contact hooks empty (the colliders
// themselves) are asked once, not for every event: asking each of them at
// every event made the step's cost grow with the square of their number.
TEST_F(PhysicsTest, ManyCollidersInATriggerReachTheListenersWithoutAskingEveryComponent) {
  constexpr int kBoxes = 100;
  Ground();
  Box("zone", {0, 1, 0}, {30, 4, 30})->SetTrigger(true);
  GameObject* raft = Object("raft", {0, 0.5f, 0});
  raft->AddComponent<Rigidbody>();
  for (int i = 0; i < kBoxes; ++i) {
    auto* box = raft->AddComponent<BoxCollider>();
    // A grid of 10 by 10, with i % 10 as the column and i / 10 as the row: box 23 sits at x -2, z
    // -3. Spacing of 1 and a size of 0.9 leave gaps, and the whole grid lies well inside the zone.
    box->SetCenter({(i % 10) * 1.0f - 5, 0, (i / 10) * 1.0f - 5});
    box->SetSize({0.9f, 0.9f, 0.9f});
  }
  ContactLog* log = Log(raft);
  Steps(10);  // settled on the ground: every kind of event has come once
  const int stays = log->Count("trigger-stay:zone");
  // Read only after the first ten steps, because asking a component once is allowed; from here on
  // the count must not grow.
  const unsigned long long asked = engine::Component::EmptyHookCalls();
  Steps(10);
  EXPECT_EQ(log->Count("trigger-begin:zone"), kBoxes);
  // Ten steps with 100 boxes give 1000 stays, so no pair is skipped to save the calls.
  EXPECT_EQ(log->Count("trigger-stay:zone") - stays, 10 * kBoxes);
  EXPECT_EQ(engine::Component::EmptyHookCalls(), asked);
}

}  // namespace
