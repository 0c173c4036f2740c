#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"

using namespace physicstest;
using engine::Physics;
using engine::RaycastHit;

namespace {

TEST_F(PhysicsTest, RaycastReportsPointNormalDistanceAndCollider) {
  auto* wall = Box("wall", {0, 0, 10}, {4, 4, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 2}, hit, 100));
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
  EXPECT_NEAR(hit.point.z, 9, 1e-3f);
  EXPECT_NEAR(hit.point.y, 1, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_EQ(hit.collider, wall);
  EXPECT_EQ(hit.rigidbody(), nullptr);
  EXPECT_EQ(hit.transform(), &wall->transform());
}

// Boxes are met by the world's own ray test, not Bullet's cast: turned,
// offset and scaled ones must come out where their faces are.
TEST_F(PhysicsTest, RaycastMeetsTurnedOffsetAndScaledBoxesOnTheirFaces) {
  struct Case {
    const char* name;
    glm::vec3 position, size, center{0.0f}, euler{0.0f}, scale{1.0f};
    glm::vec3 from, direction;
    float distance;
    glm::vec3 normal;
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {"turned a quarter", {0, 0, 10}, {4, 4, 2}, {}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 8, {0, 0, -1}},
      {"centre offset", {0, 0, 10}, {2, 2, 2}, {0, 0, 1}, {}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 10, {0, 0, -1}},
      {"stretched", {0, 0, 10}, {2, 2, 2}, {}, {}, {1, 1, 3}, {0, 0, 0}, {0, 0, 1}, 7, {0, 0, -1}},
      {"side face", {0, 0, 0}, {2, 2, 2}, {}, {}, {1, 1, 1}, {-5, 0.5f, 0}, {1, 0, 0}, 4, {-1, 0, 0}},
      {"from below", {0, 0, 0}, {2, 2, 2}, {}, {}, {1, 1, 1}, {0.2f, -3, 0.4f}, {0, 1, 0}, 2, {0, -1, 0}},
      {"on edge, a slanted face", {0, 0, 0}, {2, 2, 2}, {}, {0, 0, 45}, {1, 1, 1}, {0.3f, 5, 0}, {0, -1, 0},
       5 - (std::sqrt(2.0f) - 0.3f), {r, r, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Box("box", c.position, c.size);
    box->SetCenter(c.center);
    box->transform().SetRotation(engine::EulerDegrees(c.euler));
    box->transform().SetLocalScale(c.scale);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.from, c.direction, hit, 100));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.point, c.from + c.direction * c.distance), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(c.from, c.direction, c.distance - 0.01f)) << "short of the face";
    eng.Destroy(&box->gameObject());
    Steps(1);
  }
}

TEST_F(PhysicsTest, RaycastStopsAtMaxDistanceAndNeedsADirection) {
  Box("wall", {0, 0, 10}, {4, 4, 2});
  struct Case {
    glm::vec3 direction;
    float maxDistance;
    bool hits;
  } cases[] = {
      {{0, 0, 1}, 8.9f, false}, {{0, 0, 1}, 9.1f, true}, {{0, 0, 1}, Physics::kInfinity, true},
      {{0, 0, -1}, 100, false}, {{0, 0, 0}, 100, false}, {{0, 0, 1}, 0, false},
  };
  for (auto& c : cases)
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, c.direction, c.maxDistance), c.hits)
        << c.direction.z << " within " << c.maxDistance;
}

TEST_F(PhysicsTest, RaycastFiltersByLayerMaskAndSkipsTheColliderItStartsIn) {
  auto* near = Box("near", {0, 0, 5}, {4, 4, 1});
  near->gameObject().SetLayer(6);
  auto* far = Box("far", {0, 0, 10}, {4, 4, 1});
  far->gameObject().SetLayer(7);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, near);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 7));
  EXPECT_EQ(hit.collider, far);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 3));
  // From inside "near": only "far" is hit.
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, far);
  auto all = Physics::RaycastAll({0, 0, -1}, {0, 0, 1}, 100);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, near);
  EXPECT_EQ(all[1].collider, far);
}

TEST_F(PhysicsTest, RaycastNamesTheChildColliderOfACompoundBody) {
  GameObject* car = Object("car", {0, 0, 0});
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  auto* hull = Box("hull", {0, 0, 0}, {1, 1, 1}, &car->transform());
  hull->gameObject().SetLayer(2);
  auto* roof = Box("roof", {0, 2, 0}, {1, 1, 1}, &car->transform());
  roof->gameObject().SetLayer(3);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100));
  EXPECT_EQ(hit.collider, roof);
  EXPECT_EQ(hit.rigidbody(), rb);
  // The roof's layer is masked out: the ray goes on to the hull.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, 1u << 2));
  EXPECT_EQ(hit.collider, hull);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
  // Turned on its side: the roof now sticks out along -x, normals in world axes.
  car->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({-10, 0, 0}, {1, 0, 0}, hit, 100));
  EXPECT_EQ(hit.collider, roof);
  EXPECT_NEAR(hit.point.x, -2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
}

TEST_F(PhysicsTest, QueriesSeeWhereThingsAreNow) {
  auto* block = Box("block", {0, 0, 100}, {2, 2, 2});
  block->transform().SetPosition({0, 0, 10});  // moved by code, no step yet
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
  // Scaled by code: the shape grows with it.
  block->transform().SetLocalScale({1, 1, 3});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
  EXPECT_NEAR(hit.distance, 7, 1e-3f);
  // A body moved by the simulation is found where the step left it.
  auto* ball = Mover("ball", {20, 0, 0}, 0.5f);
  ball->SetVelocity({0, 0, 500});
  Steps(1);
  EXPECT_NEAR(ball->position().z, 10, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({20, 5, 10}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.rigidbody(), ball);
}

// The world skips colliders whose transform chain has not changed since it
// last looked, and puts kinematic bodies left alone to sleep: a piece that
// stood still for steps, static or kinematic, is still found where a change
// to its parent puts it.
TEST_F(PhysicsTest, StillPiecesAreFoundWhereTheirParentsTakeThem) {
  struct Case {
    const char* name;
    std::function<void(GameObject& holder)> change;
    float distance;  // of the ray's hit from its start along +z afterwards
    glm::vec3 from{0, 0, 0};  // where the ray starts
  };
  const Case cases[] = {
      {"left alone", [](GameObject&) {}, 9},
      {"holder moved", [](GameObject& h) { h.transform().SetPosition({0, 0, 18}); }, 19},
      {"holder moved aside", [](GameObject& h) { h.transform().SetPosition({6, 0, 8}); }, 9, {6, 0, 0}},
      {"holder turned round", [](GameObject& h) { h.transform().SetRotation(engine::EulerDegrees({0, 180, 0})); }, 5},
      {"holder stretched", [](GameObject& h) { h.transform().SetLocalScale({1, 1, 2}); }, 10},
      {"holder re-parented", [this](GameObject& h) { h.transform().SetParent(&Object("far", {0, 0, 30})->transform(), false); }, 39},
  };
  for (bool kinematic : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kinematic ? ", kinematic" : ", static"));
      GameObject* holder = Object("holder", {0, 0, 8});
      auto* piece = Box("piece", {0, 0, 10}, {2, 2, 2}, &holder->transform());
      if (kinematic) piece->gameObject().AddComponent<Rigidbody>()->SetKinematic(true);
      Steps(40);  // long enough for a still kinematic body to be put to sleep
      c.change(*holder);
      Steps(2);
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(c.from, {0, 0, 1}, hit, 100));
      EXPECT_EQ(hit.collider, piece);
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
      eng.Destroy(holder->transform().parent() ? &holder->transform().parent()->gameObject() : holder);
      Steps(1);
    }
}

TEST_F(PhysicsTest, BackToBackQueriesSeeEveryChangeBetweenThem) {
  // Queries skip re-reading the world when nothing it mirrors has moved;
  // each kind of change in between must still show.
  auto* block = Box("block", {0, 0, 10}, {2, 2, 2});
  engine::GameObject* rig = eng.CreateObject("rig");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50)) << "asked again, nothing moved";
  // Re-parented under a rig, and then the rig is moved: the block goes with it.
  block->transform().SetParent(&rig->transform(), true);
  rig->transform().SetPosition({0, 0, 5});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
  EXPECT_NEAR(hit.distance, 14, 1e-3f);
  block->gameObject().SetLayer(3);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50, 1u << 0)) << "moved to another layer";
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50, 1u << 3));
  block->SetSize({2, 2, 6});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
  EXPECT_NEAR(hit.distance, 12, 1e-3f) << "resized";
  block->gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50)) << "switched off";
}

TEST_F(PhysicsTest, TriggersCanBeLeftOutOfQueries) {
  auto* zone = Box("zone", {0, 0, 5}, {2, 2, 2});
  zone->SetTrigger(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50));
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1).size(), 1u);
  Physics::SetQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 1).empty());
}

TEST_F(PhysicsTest, OverlapSphereListsEachTouchingColliderOnce) {
  GameObject* car = Object("car", {0, 0, 0});
  car->AddComponent<Rigidbody>()->SetUseGravity(false);
  auto* left = Box("left", {-1, 0, 0}, {1, 1, 1}, &car->transform());
  auto* right = Box("right", {1, 0, 0}, {1, 1, 1}, &car->transform());
  auto* ball = Sphere("ball", {0, 0, 3}, 0.5f);
  auto* outside = Box("outside", {6, 0, 0}, {1, 1, 1});
  auto* capsule = Object("pole", {0, 0, -3})->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.25f);
  capsule->SetHeight(4);
  capsule->gameObject().SetLayer(4);
  Steps(1);

  auto found = Physics::OverlapSphere({0, 0, 0}, 3);
  auto has = [&](Collider* c) { return std::count(found.begin(), found.end(), c); };
  EXPECT_EQ(found.size(), 4u);
  EXPECT_EQ(has(left), 1);
  EXPECT_EQ(has(right), 1);
  EXPECT_EQ(has(ball), 1);
  EXPECT_EQ(has(capsule), 1);
  EXPECT_EQ(has(outside), 0);
  // Exact shapes, not boxes: a sphere that reaches the ball's box corner but
  // not the ball.
  EXPECT_TRUE(Physics::OverlapSphere({0.5f, 0.5f, 2.3f}, 0.1f).empty());
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 3, 1u << 4), std::vector<Collider*>{capsule});
  for (Collider* c : found) EXPECT_NE(c, nullptr);
}

TEST_F(PhysicsTest, ColliderBoundsAndClosestPointFollowTheTransform) {
  auto* box = Box("box", {1, 2, 3}, {2, 4, 6});
  box->transform().SetLocalScale({2, 1, 1});
  auto b = box->bounds();
  EXPECT_NEAR(b.center.x, 1, 1e-5f);
  EXPECT_NEAR(b.extents.x, 2, 1e-5f);
  EXPECT_NEAR(b.extents.y, 2, 1e-5f);
  EXPECT_NEAR(b.extents.z, 3, 1e-5f);
  glm::vec3 q = box->ClosestPoint({10, 2, 3});
  EXPECT_NEAR(q.x, 3, 1e-5f);
  EXPECT_EQ(box->ClosestPoint({1, 2, 3}), glm::vec3(1, 2, 3));
}

}  // namespace
