#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/RaceFixture.h"
#include "game/track/Booster.h"
#include "game/track/ExplodeOnImpact.h"
#include "game/track/Obstacle.h"
#include "game/track/Wall.h"
#include "game/track/Debris.h"
#include "engine/render/Renderer.h"

namespace racetest {
namespace {

using Seen = std::vector<std::string>;

class TrackTest : public RaceTest {
 protected:
  // A trigger only reports the body that goes through it, while a box that is no trigger also
  // stops it.
  engine::GameObject* Volume(const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger) {
    engine::GameObject* o = eng.CreateObject(name);
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return o;
  }
  // Sends a body along +z from z = 0 at 10 units per second for a second.
  void Pass(engine::Rigidbody* body, float x = 0) {
    // Starting again from z 0 makes passes repeatable. Fifty steps of 0.02 seconds at 10 units per
    // second reach z 10, well behind the volumes these tests place.
    body->MovePosition({x, 0, 0});
    body->SetVelocity({0, 0, 10});
    Steps(50);
  }
};

TEST_F(TrackTest, BoosterBoostsAndAnnouncesEveryPass) {
  Player* racer = Racer("Human", {0, 0, 0}, Driver::Human);
  Volume("Pad", {0, 0, 4}, {3, 1, 1}, true)->AddComponent<Booster>();
  // The crate waits beside the pad, whose edge is at x 1.5, and enters the lane only when `Pass`
  // moves it to x 0.
  engine::Rigidbody* crate = Crate("Crate", {3, 0, 0});
  Steps(1);
  Pass(racer->GetComponent<engine::Rigidbody>());
  Pass(racer->GetComponent<engine::Rigidbody>());
  // A pass lasts a second and meets the pad roughly 0.4 seconds in, so the first boost must still
  // be running about 1.6 seconds later.
  EXPECT_EQ(racer->CurrentVehicle()->NumBoosts(), 2) << "the two boosts overlap";
  Pass(crate);
  EXPECT_EQ(seen, (Seen{"PlayerBoosted:Human", "PlayerBoosted:Human"}));
  eng.RunFor(1.5f);
  EXPECT_EQ(racer->CurrentVehicle()->NumBoosts(), 0);
}

TEST_F(TrackTest, ObstacleAnnouncesRacersThatHitIt) {
  Player* racer = Racer("AI", {0, 0, 0}, Driver::AI);
  Volume("Cone", {0, 0, 4}, {1, 1, 1}, false)->AddComponent<Obstacle>();
  engine::Rigidbody* crate = Crate("Crate", {0, 0, -5});
  Steps(1);
  Pass(racer->GetComponent<engine::Rigidbody>(), 0);
  EXPECT_EQ(seen, (Seen{"ObstacleHit:AI"}));
  EXPECT_LT(racer->transform().position().z, 4) << "the obstacle itself stops the racer";
  seen.clear();
  // The stopped racer stands in front of the cone, so it has to go before the crate can get there.
  racer->gameObject().SetActive(false);
  Pass(crate);
  EXPECT_TRUE(seen.empty());
}

class WallTest : public TrackTest {
 protected:
  WallTest() {
    wall = Volume("Wall", {0, 0, 5}, {4, 2, 2}, true)->AddComponent<Wall>();
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* piece = eng.CreateObject("Piece", &wall->transform());
      piece->transform().SetPosition({-1.0f + i, 0, 5.5f});
      piece->AddComponent<engine::BoxCollider>()->SetSize({0.9f, 0.9f, 0.5f});
      piece->AddComponent<engine::MeshRenderer>();
      auto* rb = piece->AddComponent<engine::Rigidbody>();
      rb->SetKinematic(true);
      pieces.push_back(rb);
    }
  }
  int Loose() const {
    int n = 0;
    for (auto& p : pieces) n += p && !p->isKinematic();
    return n;
  }
  Wall* wall = nullptr;
  std::vector<engine::Ref<engine::Rigidbody>> pieces;
};

TEST_F(WallTest, ARacerBreaksItOnceAndThePiecesStay) {
  engine::Rigidbody* crate = Crate("Crate", {0, 0, -8});
  Steps(1);
  Pass(crate, 0);
  EXPECT_EQ(Loose(), 0) << "a body that is no racer leaves the wall standing";
  crate->gameObject().SetActive(false);

  Player* racer = Racer("AI", {0, 0, 0}, Driver::AI);
  Steps(1);
  Pass(racer->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(Loose(), 3);
  EXPECT_EQ(eng.FindObjectByName("Wall")->GetComponent<Wall>(), nullptr);
  EXPECT_NE(eng.FindObjectByName("Wall"), nullptr);
  for (auto& p : pieces) EXPECT_TRUE(p.Alive());
  // The camera is told which pieces fly about, to keep them off the racer.
  const Debris* debris = eng.FindObjectByName("Wall")->GetComponent<Debris>();
  ASSERT_NE(debris, nullptr);
  EXPECT_EQ(debris->pieces.size(), 3u);
}

TEST_F(WallTest, AnExplodingProjectileBreaksItToo) {
  engine::Rigidbody* shell = Crate("Shell", {0, 0, 0});
  // This component is all that sets the shell apart from the crate that left the wall standing.
  shell->gameObject().AddComponent<ExplodeOnImpact>();
  Steps(1);
  Pass(shell);
  EXPECT_EQ(Loose(), 3);
}

}  // namespace
}  // namespace racetest
