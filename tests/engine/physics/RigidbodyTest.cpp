#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

using namespace physicstest;
using engine::ForceMode;
using engine::RigidbodyConstraints;

namespace {

// Must equal the frame time the PhysicsTest constructor sets, since the expected values below
// multiply by it. Changing one without the other breaks them.
constexpr float kStep = 0.02f;

TEST_F(PhysicsTest, BodyFallsUnderGravityAndItsTransformFollows) {
  auto* s = Sphere("ball", {0, 10, 0}, 0.5f);
  auto* rb = s->gameObject().AddComponent<Rigidbody>();
  Steps(50);
  // Fifty steps of 0.02 are one second, so the speed equals g. The drop is 9.81 * 0.0004 * 1275 =
  // 5.003, leaving y at about 4.997. The continuous formula would give a drop of 4.905, which is
  // well outside the 1e-3 tolerance, so the position check also pins down the integration order.
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.05f);
  // Semi-implicit Euler: y0 - g h^2 n(n+1)/2.
  EXPECT_NEAR(s->transform().position().y, 10 - 9.81f * kStep * kStep * 50 * 51 / 2, 1e-3f);
  EXPECT_EQ(rb->position(), s->transform().position());
}

TEST_F(PhysicsTest, GravityIsAWorldSettingAndCanBeTurnedOffPerBody) {
  auto* a = Sphere("a", {0, 0, 0}, 0.5f)->gameObject().AddComponent<Rigidbody>();
  auto* b = Sphere("b", {5, 0, 0}, 0.5f)->gameObject().AddComponent<Rigidbody>();
  b->SetUseGravity(false);
  // Gravity is shared by all bodies and outlives this engine; the fixture's destructor resets it
  // so that later tests start from the defaults. Ten steps at 5 give a speed of 10 * 0.02 * 5 = 1
  // along z.
  engine::Physics::SetGravity({0, 0, 5});
  Steps(10);
  EXPECT_NEAR(a->velocity().z, 1, 1e-4f);
  EXPECT_EQ(a->velocity().y, 0.0f);
  EXPECT_EQ(b->velocity(), glm::vec3(0.0f));
  b->SetUseGravity(true);
  Steps(1);
  EXPECT_NEAR(b->velocity().z, 0.1f, 1e-4f);
}

TEST_F(PhysicsTest, SetVelocityZeroesFrozenAxesAndTheBodyKeepsThem) {
  struct Case {
    RigidbodyConstraints constraints;
    glm::vec3 expected;
  } cases[] = {
      {RigidbodyConstraints::None, {1, 2, 3}},
      {RigidbodyConstraints::FreezePositionX, {0, 2, 3}},
      {RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation, {1, 0, 3}},
      {RigidbodyConstraints::FreezePosition, {0, 0, 0}},
      {RigidbodyConstraints::FreezeAll, {0, 0, 0}},
  };
  for (auto& c : cases) {
    auto* rb = Mover("m", {0, 0, 0});
    // Mover switches gravity off. With it on again, a frozen y axis has to resist a real pull
    // during the step, not just keep a zero it was given.
    rb->SetUseGravity(true);
    rb->SetConstraints(c.constraints);
    rb->SetVelocity({1, 2, 3});
    // Read before any step, so the frozen axes must be zeroed by SetVelocity itself.
    EXPECT_EQ(rb->velocity(), c.expected);
    Steps(1);
    glm::vec3 p = rb->position();
    for (int axis = 0; axis < 3; ++axis)
      if (c.expected[axis] == 0) {
        EXPECT_EQ(p[axis], 0.0f) << "axis " << axis;
      }
    // The next case puts another sphere at the same origin. This one has to be gone by then, or
    // the two would overlap and push each other apart.
    engine::Destroy(&rb->gameObject());
    eng.FlushDestruction();
  }
}

TEST_F(PhysicsTest, VelocitySetBeforeTheBodyJoinsTheWorldIsKept) {
  GameObject* o = Object("late", {0, 0, 0});
  // Switching the object off first means the body is added and given its velocity while inactive.
  // The speed has to survive until activation and then carry the body 5 * 0.02 = 0.1 in the first
  // step.
  o->SetActive(false);
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity({0, 0, 5});
  o->SetActive(true);
  Steps(1);
  EXPECT_EQ(rb->velocity(), glm::vec3(0, 0, 5));
  EXPECT_NEAR(o->transform().position().z, 5 * kStep, 1e-6f);
}

TEST_F(PhysicsTest, ForceModesScaleByMassAndTime) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one step, mass 2, push 10 along x
  } cases[] = {
      {ForceMode::Force, 10 / 2.0f * kStep},
      {ForceMode::Acceleration, 10 * kStep},
      {ForceMode::Impulse, 10 / 2.0f},
      {ForceMode::VelocityChange, 10},
  };
  for (auto& c : cases) {
    auto* rb = Mover("m", {0, 0, 0});
    rb->SetMass(2);
    Steps(1);
    // With mass 2 and a push of 10, the modes give 0.1, 0.2, 5 and 10: Force uses mass and time,
    // Acceleration only time, Impulse only mass, VelocityChange neither.
    rb->AddForce({10, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    // Forces last one step only.
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    engine::Destroy(&rb->gameObject());
    eng.FlushDestruction();
  }
}

TEST_F(PhysicsTest, FrozenAxesIgnoreForces) {
  auto* rb = Mover("m", {0, 0, 0});
  rb->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
  // VelocityChange passes the push through unscaled, so the free y axis shows exactly how much got
  // through: all 5, next to 0 on the frozen x.
  rb->AddForce({5, 5, 0}, ForceMode::VelocityChange);
  rb->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_EQ(rb->velocity().x, 0.0f);
  EXPECT_NEAR(rb->velocity().y, 5, 1e-5f);
  EXPECT_EQ(rb->angularVelocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsTest, KinematicSwitchesAtRunTime) {
  auto* s = Sphere("ball", {0, 5, 0}, 0.5f);
  auto* rb = s->gameObject().AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  Steps(10);
  EXPECT_EQ(s->transform().position().y, 5.0f);
  rb->AddForce({0, 100, 0}, ForceMode::VelocityChange);  // ignored while kinematic
  rb->SetKinematic(false);
  // Ten steps of gravity give about -1.96. Had the upward push of 100 been stored until the body
  // became dynamic, it would be rising instead.
  Steps(10);
  EXPECT_LT(s->transform().position().y, 5.0f);
  EXPECT_LT(rb->velocity().y, -1.0f);
  rb->SetKinematic(true);
  Steps(1);
  // The height is sampled after one step as a kinematic body, so the comparison covers only the
  // time after the switch.
  float y = s->transform().position().y;
  Steps(10);
  EXPECT_EQ(s->transform().position().y, y);
  // Let go again: it starts from rest, not with the speed it had.
  rb->SetKinematic(false);
  Steps(1);
  EXPECT_NEAR(rb->velocity().y, -9.81f * kStep, 1e-4f);
}

TEST_F(PhysicsTest, KinematicMovePositionPushesDynamicBodies) {
  auto* pusher = Box("pusher", {0, 0, 0}, {1, 1, 1});
  auto* kin = pusher->gameObject().AddComponent<Rigidbody>();
  kin->SetKinematic(true);
  auto* ball = Mover("ball", {1.2f, 0, 0}, 0.5f);
  Steps(1);
  for (int i = 1; i <= 20; ++i) {
    // Targets are absolute positions 0.05 apart. The box face starts at 0.5 and the ball's near
    // side at 0.7, so contact comes after about four moves. At the end the face is at 1.5, which
    // puts the centre of a ball of radius 0.5 at about 2.
    kin->MovePosition({0.05f * i, 0, 0});
    engine::Physics::OverlapSphere({0, 0, 0}, 1);  // a query before the step keeps the target
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-5f);
  EXPECT_GT(ball->position().x, 1.9f);
}

TEST_F(PhysicsTest, SpinIsClampedToMaxAngularVelocity) {
  auto* rb = Mover("m", {0, 0, 0});
  rb->SetMaxAngularVelocity(2);
  rb->SetAngularVelocity({0, 10, 0});
  // The setter clamps at once, before any step. The torque below reaches the limit by the other
  // route, through the simulation.
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 2, 1e-5f);
  rb->AddTorque({0, 0, 500}, ForceMode::Impulse);
  Steps(1);
  EXPECT_LE(glm::length(rb->angularVelocity()), 2 + 1e-4f);
}

TEST_F(PhysicsTest, NonFiniteInputIsRefusedAndTheWorldGoesOn) {
  auto* rb = Mover("m", {0, 0, 0});
  rb->SetVelocity({0, 0, 1});
  engine::Log::Capture capture;
  rb->SetVelocity({std::nanf(""), 0, 0});
  rb->AddForce({0, INFINITY, 0}, ForceMode::Impulse);
  rb->MovePosition({0, std::nanf(""), 0});
  Steps(1);
  EXPECT_EQ(rb->velocity(), glm::vec3(0, 0, 1));
  EXPECT_NEAR(rb->position().z, kStep, 1e-6f);
  EXPECT_TRUE(capture.ContainsText("Rigidbody on 'm' ignored a non-finite velocity (nan, 0, 0)"));
  EXPECT_EQ(capture.Lines().front().level, engine::LogLevel::Error);
  EXPECT_FALSE(engine::Physics::Raycast({0, std::nanf(""), 0}, {0, 0, 1}, 10));

  // A bad setting repeats every step: said once per body, then counted, and
  // the count said when the body leaves the world.
  auto* other = Mover("n", {5, 0, 0});
  for (int i = 0; i < 10000; ++i) {
    rb->SetVelocity({0, INFINITY, 0});
    other->AddForce({std::nanf(""), 0, 0});
  }
  Steps(1);
  ASSERT_EQ(capture.Lines().size(), 2u) << capture.Lines().back().text;
  EXPECT_TRUE(capture.ContainsText("Rigidbody on 'n' ignored a non-finite force (nan, 0, 0)"));
  rb->gameObject().SetActive(false);
  ASSERT_EQ(capture.Lines().size(), 3u);
  EXPECT_EQ(capture.Lines().back().text, "Rigidbody on 'm' ignored 10003 non-finite values in all");
  rb->gameObject().SetActive(true);
  rb->SetVelocity({0, INFINITY, 0});
  EXPECT_EQ(capture.Lines().size(), 4u) << "said afresh after the count";
}

TEST_F(PhysicsTest, DragSlowsABodyDownOncePerStep) {
  auto* rb = Mover("m", {0, 0, 0});
  rb->SetDrag(5);
  rb->SetVelocity({0, 0, 10});
  // Queries between steps bring the world up to date but simulate nothing.
  for (int i = 0; i < 3; ++i) engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10);
  Steps(1);
  // One application of drag gives 10 / 1.1 = 9.09. If the three queries had each applied it as
  // well, the speed would be about 6.83.
  EXPECT_NEAR(rb->velocity().z, 10 / (1 + 5 * kStep), 1e-4f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsADynamicBody) {
  auto* rb = Mover("m", {0, 0, 0});
  rb->SetVelocity({1, 0, 0});
  Steps(2);
  rb->transform().SetPosition({0, 0, 50});
  Steps(1);
  EXPECT_NEAR(rb->position().z, 50, 1e-5f);
  // The teleport also put x back to 0 from the 0.04 of the first two steps, so only the last
  // step's 0.02 remains. The velocity is not touched by the move.
  EXPECT_NEAR(rb->position().x, kStep, 1e-5f);
  EXPECT_EQ(rb->velocity(), glm::vec3(1, 0, 0));
}

TEST_F(PhysicsTest, ChildCollidersMakeOneBodyThatRestsOnThem) {
  Ground();
  GameObject* racer = Object("racer", {0, 3, 0});
  auto* rb = racer->AddComponent<Rigidbody>();
  rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
  // Two wheels-ish boxes below the body's origin, on child objects.
  Box("front", {0, 2.5f, 1}, {1, 1, 1}, &racer->transform());
  // Positions given to Box are in world space even under a parent. With the racer at 3, a box at
  // 2.5 sits 0.5 below its origin, and two equal boxes at z 1 and -1 put the centre of mass at
  // -0.5 in y.
  Box("back", {0, 2.5f, -1}, {1, 1, 1}, &racer->transform());
  Steps(150);
  // Children rest on the ground (their centres 0.5 up), the body 0.5 above them.
  EXPECT_NEAR(racer->transform().position().y, 1.0f, 0.02f);
  EXPECT_NEAR(rb->centerOfMass().y, -0.5f, 1e-4f);
  EXPECT_NEAR(glm::length(rb->velocity()), 0, 0.05f);
}

TEST_F(PhysicsTest, CenterOfMassCanBeSetAndMovesTheBalance) {
  auto* box = Box("plank", {0, 0, 0}, {4, 0.2f, 0.2f});
  auto* rb = box->gameObject().AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetCenterOfMass({1, 0, 0});
  Steps(1);
  EXPECT_EQ(rb->centerOfMass(), glm::vec3(1, 0, 0));
  // The plank is still unturned at the origin, so its world and local centres of mass are the
  // same.
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1, 1e-5f);
  // A push through the centre of mass does not turn the body.
  rb->AddForceAtPosition({0, 10, 0}, rb->worldCenterOfMass(), ForceMode::Impulse);
  Steps(5);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-4f);
  // A push through the object's origin does.
  rb->AddForceAtPosition({0, 10, 0}, rb->position(), ForceMode::Impulse);
  Steps(1);
  EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f);
}

TEST_F(PhysicsTest, BouncinessAndFrictionShapeTheContact) {
  struct Case {
    float bounciness, friction;
    bool bouncesHigh;
    bool keepsSliding;
  } cases[] = {{0, 0.6f, false, false}, {1, 0, true, true}};
  for (auto& c : cases) {
    auto* ground = Ground();
    ground->SetBounciness(c.bounciness);
    ground->SetFriction(c.friction);
    auto* ball = Box("ball", {0, 3, 0}, {1, 1, 1});
    ball->SetBounciness(c.bounciness);
    ball->SetFriction(c.friction);
    auto* rb = ball->gameObject().AddComponent<Rigidbody>();
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    rb->SetVelocity({2, 0, 0});
    float peak = 0;
    bool landed = false;
    for (int i = 0; i < 100; ++i) {
      Steps(1);
      float y = ball->transform().position().y;
      landed |= y < 0.6f;
      // Peaks count only after landing; otherwise the drop height of 3 would pass for a bounce.
      // The fall takes about 36 steps and a full rebound as many again, so 100 steps cover both.
      if (landed) peak = std::max(peak, y);
    }
    EXPECT_EQ(peak > 1.5f, c.bouncesHigh) << c.bounciness << " peak " << peak;
    EXPECT_EQ(rb->velocity().x > 1.5f, c.keepsSliding) << c.friction << " vx " << rb->velocity().x;
    engine::Destroy(&ball->gameObject());
    engine::Destroy(&ground->gameObject());
    eng.FlushDestruction();
  }
}

TEST_F(PhysicsTest, EditorFieldsAreRegistered) {
  const engine::ComponentType* t = engine::ComponentRegistry::Find("Rigidbody");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints", "collisionDetection",
                        "maxAngularVelocity"})
    EXPECT_NE(t->FindField(f), nullptr) << f;
  // The component is made outside any object, filled through its field readers, and then moved
  // into its owner. After the move rb is empty, so the mass is read back through GetComponent.
  auto rb = t->create();
  engine::ReadContext ctx;
  t->FindField("constraints")->read(*rb, engine::Json::array({"FreezePositionY", "FreezeRotation"}), ctx);
  EXPECT_EQ(static_cast<Rigidbody&>(*rb).constraints(),
            RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  // A bad mass from content is corrected with a warning when the body joins.
  t->FindField("mass")->read(*rb, engine::Json(0), ctx);
  GameObject* o = Object("heavy", {0, 0, 0});
  {
    engine::Log::Capture capture;
    o->AddComponent(std::move(rb));
    EXPECT_TRUE(capture.ContainsText("Rigidbody on 'heavy' has mass 0"));
  }
  EXPECT_GT(o->GetComponent<Rigidbody>()->mass(), 0.0f);
  const engine::ComponentType* box = engine::ComponentRegistry::Find("BoxCollider");
  ASSERT_NE(box, nullptr);
  for (const char* f : {"isTrigger", "friction", "bounciness", "center", "size"}) EXPECT_NE(box->FindField(f), nullptr) << f;
}

TEST_F(PhysicsTest, DisabledBodyLeavesTheWorldAndComesBackWithItsVelocity) {
  auto* rb = Mover("m", {0, 0, 0});
  rb->SetVelocity({0, 0, 2});
  Steps(1);
  rb->gameObject().SetActive(false);
  Steps(5);
  // One step at speed 2 gives 0.04, and the five steps while switched off must add nothing. The
  // step after reactivation brings it to 0.08.
  EXPECT_NEAR(rb->position().z, 2 * kStep, 1e-5f);
  rb->gameObject().SetActive(true);
  Steps(1);
  EXPECT_NEAR(rb->position().z, 4 * kStep, 1e-5f);
}

}  // namespace

namespace {

// Bodies gain and lose colliders and colliders gain and lose bodies while
// the game runs (vehicle swaps, walls breaking up).
TEST_F(PhysicsTest, SwappingChildCollidersRebuildsTheBody) {
  auto* zone = Box("zone", {0, 0, 0}, {6, 6, 6});
  // The zone reaches 3 units each way and so encloses both vehicles. As a trigger it reports
  // colliders entering without pushing them.
  zone->SetTrigger(true);
  auto* zoneLog = Log(zone);
  GameObject* racer = Object("racer", {0, 0, 0});
  auto* rb = racer->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  GameObject* car = Object("car", {0, 0, 0}, &racer->transform());
  Box("carBody", {0, 0, 0}, {1, 1, 2}, &car->transform());
  Steps(2);
  ASSERT_EQ(zoneLog->Count("trigger-begin:carBody"), 1);

  // The swap: old vehicle destroyed, new one spawned in the same frame.
  engine::Destroy(car);
  GameObject* flyer = Object("flyer", {0, 0, 0}, &racer->transform());
  auto* wing = Box("wing", {0, 1, 0}, {4, 0.2f, 1}, &flyer->transform());
  Steps(2);
  EXPECT_EQ(zoneLog->Count("trigger-begin:wing"), 1);
  EXPECT_EQ(wing->attachedRigidbody(), rb);
  engine::RaycastHit hit;
  // Without this the downward ray would meet the zone's top at y 3 before the wing. At x 1.8 the
  // ray is within the wing's half width of 2 but clear of the old body's 0.5.
  engine::Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(engine::Physics::Raycast({1.8f, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, wing);
  // The old collider is gone from the world.
  EXPECT_FALSE(engine::Physics::Raycast({0, -5, 0.9f}, {0, 1, 0}, 4.4f));
  // The ray ends at y 0.95, just past the wing's underside at 0.9.
  EXPECT_TRUE(engine::Physics::Raycast({0, -5, 0}, {0, 1, 0}, 5.95f));  // the wing, 1 up
}

TEST_F(PhysicsTest, BodiesAddedOrRemovedTakeOrReleaseTheirColliders) {
  Ground();
  auto* crate = Box("crate", {0, 3, 0}, {1, 1, 1});
  Steps(10);
  EXPECT_EQ(crate->transform().position().y, 3.0f);  // static: stays in the air
  auto* rb = crate->gameObject().AddComponent<Rigidbody>();
  Steps(1);
  EXPECT_EQ(crate->attachedRigidbody(), rb);
  Steps(60);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  // Only the body component goes; the crate and its collider stay where they came to rest. Its top
  // is then at 1, so a ball of radius 0.5 settles with its centre at 1.5.
  engine::Destroy(rb);
  Steps(1);
  EXPECT_EQ(crate->attachedRigidbody(), nullptr);
  // Static again: another body lands on it.
  auto* ball = Sphere("ball", {0, 3, 0}, 0.5f);
  ball->gameObject().AddComponent<Rigidbody>();
  Steps(60);
  EXPECT_NEAR(ball->transform().position().y, 1.5f, 0.03f);
}

TEST_F(PhysicsTest, BodiesUnderBodiesMoveOnTheirOwn) {
  // A moving dynamic parent: its dynamic child keeps the pose the simulation
  // gives it; its kinematic child rides along like any child object.
  auto* parent = Mover("parent", {0, 0, 0});
  parent->SetVelocity({5, 0, 0});
  auto* free = Sphere("free", {0, 3, 0}, 0.4f, &parent->transform())->gameObject().AddComponent<Rigidbody>();
  free->SetUseGravity(false);
  auto* carried = Sphere("carried", {0, -3, 0}, 0.4f, &parent->transform())->gameObject().AddComponent<Rigidbody>();
  carried->SetKinematic(true);
  Steps(10);
  // Ten steps at speed 5 move the parent 1 unit. The dynamic child stays at x 0 although its
  // transform hangs under the parent, so its local offset has to change to cancel the parent's
  // motion.
  EXPECT_NEAR(parent->position().x, 1, 1e-4f);
  EXPECT_NEAR(free->position().x, 0, 1e-4f);
  EXPECT_NEAR(carried->position().x, 1, 1e-4f);
  // Moving the parent by code carries both, as with any child transform.
  parent->transform().SetPosition({0, 0, 10});
  Steps(1);
  EXPECT_NEAR(free->position().z, 10, 1e-4f);
  EXPECT_NEAR(carried->position().z, 10, 1e-4f);
}

// With no shape there is nothing to derive mass properties from or to collide with, yet gravity
// must still move the body and its transform.
TEST_F(PhysicsTest, ABodyWithoutCollidersStillMoves) {
  GameObject* o = Object("ghost", {0, 5, 0});
  auto* rb = o->AddComponent<Rigidbody>();
  Steps(10);
  EXPECT_LT(o->transform().position().y, 5.0f);
  EXPECT_LT(rb->velocity().y, 0.0f);
}

}  // namespace
