/*
 * Follows a shot from the turret's firing clock through the shell's flight to the explosion at its
 * end. The fixture mounts a turret and muzzle on a racer's vehicle and gives it a shell template
 * built in code. Firing depends on the speed of the racer's body, so tests of the clock set that
 * speed, while tests of a single shot call `Shoot` themselves. The blast is tried both on its own
 * and as the end of a shell's flight.
 */
#include "game/track/Turret.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/race/RaceFixture.h"
#include "game/track/ExplodeOnImpact.h"
#include "game/track/Projectile.h"

namespace racetest {
namespace {

class TurretTest : public RaceTest {
 protected:
  TurretTest() {
    racer = Racer("Tank", {0, 0, 0}, Driver::AI);
    body = racer->GetComponent<engine::Rigidbody>();
    // The mount hangs under the vehicle and the muzzle under the mount, so shots turn with the
    // racer, and the body that tells whether it moves is further up the hierarchy.
    engine::GameObject* mount = eng.CreateObject("Turret", &racer->CurrentVehicle()->transform());
    muzzle = eng.CreateObject("Muzzle", &mount->transform());
    muzzle->transform().SetLocalPosition({0, 1, 2});
    turret = mount->AddComponent<Turret>();
    turret->muzzle = &muzzle->transform();
    turret->projectileTemplate = Shell(0.1f, 100, 0);
    turret->onFired.AddListener([this] { ++fired; });
  }
  // A shell template: a small sphere with a continuous-collision body.
  static std::shared_ptr<engine::ObjectTemplate> Shell(float mass, float force, float upForce) {
    auto t = std::make_shared<engine::ObjectTemplate>();
    t->path = "test shell";
    t->Root("Shell")
        .With("Rigidbody", {{"mass", mass}, {"useGravity", false}, {"collisionDetection", "Continuous"}})
        .With("SphereCollider", {{"radius", 0.1}})
        .With("Projectile", {{"force", force}, {"upForce", upForce}});
    return t;
  }
  int Shells() const {
    int n = 0;
    // A shell that is about to be destroyed can still be found, so it is left out of the count.
    for (Projectile* p : eng.FindObjectsOfType<Projectile>()) n += !p->gameObject().IsDestroyPending();
    return n;
  }

  Player* racer = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::GameObject* muzzle = nullptr;
  Turret* turret = nullptr;
  int fired = 0;
};

TEST_F(TurretTest, FiresEveryPeriodWhileMovingAndSkipsAtRest) {
  // Two shots a second make a period of 0.5. The checks fall at 0.48 and 0.52 seconds, just before
  // and just after the first shot, and later ones stay 0.02 past each full period.
  turret->fireRate = 2;
  body->SetVelocity({0, 0, 5});
  eng.RunFor(0.48f);
  EXPECT_EQ(fired, 0);
  eng.RunFor(0.04f);
  EXPECT_EQ(fired, 1) << "the first shot half a second in";
  eng.RunFor(0.5f);
  EXPECT_EQ(fired, 2);
  body->SetVelocity({0, 0, 0});
  // The clock goes on at rest: two shots fall due in this second and are dropped, not saved up for
  // later.
  eng.RunFor(1.0f);
  EXPECT_EQ(fired, 2) << "at rest every shot is skipped";
  body->SetVelocity({0, 0, 5});
  eng.RunFor(0.5f);
  EXPECT_EQ(fired, 3) << "and the next period fires again";
  EXPECT_EQ(Shells(), 3);
}

TEST_F(TurretTest, ARateOfZeroNeverFires) {
  // One divided by this rate gives no finite period, so five seconds of driving must pass without
  // a shot.
  turret->fireRate = 0;
  body->SetVelocity({0, 0, 5});
  eng.RunFor(5);
  EXPECT_EQ(fired, 0);
}

TEST_F(TurretTest, AShotLeavesAlongTheMuzzleAtForceTimesStepOverMass) {
  muzzle->transform().SetRotation(engine::EulerDegrees({0, 30, 0}));
  // No speed is given to the racer here and the shot still leaves, so the check for rest belongs
  // to the clock and not to `Shoot`.
  turret->Shoot();
  Steps(1);
  std::vector<Projectile*> shells = eng.FindObjectsOfType<Projectile>();
  ASSERT_EQ(shells.size(), 1u);
  auto* rb = shells[0]->GetComponent<engine::Rigidbody>();
  const glm::vec3 v = rb->velocity();
  EXPECT_NEAR(glm::length(v), 100 * 0.02f / 0.1f, 1e-3f) << "one step of 100 N on 0.1 kg";
  EXPECT_NEAR(glm::dot(glm::normalize(v), muzzle->transform().forward()), 1, 1e-5f) << "upForce 0: exactly forward";
  // 20 units per second for one 0.02 second step is 0.4 units from the muzzle.
  EXPECT_NEAR(glm::distance(shells[0]->transform().position(), muzzle->transform().position()), 0.4f, 0.05f);

  turret->projectileTemplate = Shell(0.1f, 100, 1);
  muzzle->transform().SetRotation(glm::quat(1, 0, 0, 0));
  turret->Shoot();
  Steps(1);
  shells = eng.FindObjectsOfType<Projectile>();
  // The first shell is still in flight, so the new one is read as the second entry.
  ASSERT_EQ(shells.size(), 2u);
  const glm::vec3 up = shells[1]->GetComponent<engine::Rigidbody>()->velocity();
  // The direction is forward plus upForce times up, so with 1 both parts are equal.
  EXPECT_NEAR(up.y, up.z, 1e-4f) << "upForce 1 on a level muzzle: 45 degrees up";
}

TEST_F(TurretTest, AnExplosionPushesEachBodyOncePerColliderInReach) {
  // A second collider on the racer, also inside the blast.
  engine::GameObject* bumper = eng.CreateObject("Bumper", &racer->transform());
  bumper->transform().SetLocalPosition({0, 0, -0.5f});
  bumper->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  engine::Rigidbody* far = Crate("Far", {20, 0, 0});
  engine::GameObject* bomb = eng.CreateObject("Bomb");
  bomb->transform().SetPosition({0, 0, -3});
  auto* blast = bomb->AddComponent<ExplodeOnImpact>();
  // From z -3 the blast reaches z 0. The bumper ends at -0.75 and so lies inside, while the far
  // crate at x 20 is well outside.
  blast->radius = 3;
  blast->force = 50;
  Steps(1);
  {
    engine::Log::Capture log;  // no effect template: a warning, and the blast goes on
    blast->Explode();
    // The second call must add nothing; if it did, the speed below would be 4 and not 2.
    blast->Explode();  // a second contact in the same step
  }
  Steps(1);
  // Two colliders in reach: two pushes of 50 N for one 0.02 s step on 1 kg, along +z.
  EXPECT_NEAR(body->velocity().z, 2 * 50 * 0.02f, 1e-3f);
  EXPECT_NEAR(body->velocity().x, 0, 1e-4f);
  EXPECT_EQ(far->velocity(), glm::vec3(0.0f));
  EXPECT_EQ(eng.FindObjectByName("Bomb"), nullptr) << "the projectile is gone";
}

TEST_F(TurretTest, AShellThatHitsSomethingExplodesAndLeavesItsEffect) {
  auto fx = std::make_shared<engine::ObjectTemplate>();
  fx->path = "test fx";
  fx->Root("Boom");
  auto shell = Shell(0.1f, 200, 0);
  shell->roots.front().With("ExplodeOnImpact", {{"radius", 2}, {"force", 40}, {"fxLifetime", 0.5}});
  turret->projectileTemplate = shell;
  // The crate is at the muzzle's height and 10 units ahead of it. The shell flies at 200 * 0.02 /
  // 0.1 = 40 units per second and arrives after at most 0.25 seconds, within the 0.3 run below.
  engine::Rigidbody* target = Crate("Target", {0, 1, 12});
  Steps(1);
  // Set the effect in code: a template made in code has no path to name it by.
  turret->Shoot();
  for (Projectile* p : eng.FindObjectsOfType<Projectile>()) p->GetComponent<ExplodeOnImpact>()->fxTemplate = fx;
  eng.RunFor(0.3f);
  EXPECT_EQ(Shells(), 0) << "the shell exploded on the crate";
  EXPECT_GT(target->velocity().z, 0.5f) << "and pushed it away";
  EXPECT_NE(eng.FindObjectByName("Boom"), nullptr);
  // That makes 0.8 seconds in all, past the hit at about 0.25 plus the effect's lifetime of 0.5.
  eng.RunFor(0.5f);
  EXPECT_EQ(eng.FindObjectByName("Boom"), nullptr) << "the effect goes after its lifetime";
}

}  // namespace
}  // namespace racetest
