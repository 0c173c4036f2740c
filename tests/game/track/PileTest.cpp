/*
 * Lets a pile of slices meet small targets and follows it through a full run: a target in reach
 * draws the pile sideways, the pile snaps onto it, the target goes off and one slice is released.
 * The fixture builds the ground, the frozen pile with its trigger and three kinematic slices, and
 * each test places its own targets. The slices are handed over after the component is created, so
 * a test runs one step before it relies on the count.
 */
#include "game/track/Pile.h"

#include <gtest/gtest.h>

#include "game/race/RaceFixture.h"

namespace racetest {
namespace {

// A pile of three slices standing on the ground, with gravity, and targets
// placed by the test where the pile's trigger reaches them. The trigger and
// the targets share a layer that meets no other, as in the levels: the
// slices and the ground must not count as targets.
class PileTest : public RaceTest {
 protected:
  static constexpr int kTargets = 5;
  PileTest() {
    engine::Physics::SetGravity({0, -9.81f, 0});
    // Only the layer's contact with itself stays on, so the trigger can meet targets and nothing
    // else.
    for (int layer = 0; layer < 32; ++layer)
      if (layer != kTargets) engine::Physics::SetLayerCollision(kTargets, layer, false);
    engine::GameObject* ground = eng.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->transform().SetLocalScale({40, 1, 40});
    ground->AddComponent<engine::BoxCollider>();
    engine::GameObject* o = eng.CreateObject("Pile");
    o->SetLayer(kTargets);
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    // Frozen and without gravity, the body cannot be moved by physics, so a change of the pile's
    // position comes from the pile's own code or from the test.
    rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    auto* trigger = o->AddComponent<engine::BoxCollider>();
    trigger->SetTrigger(true);
    // The box reaches 0.75 out in x and z and 3 up and down, which lets targets touch it at quite
    // different heights.
    trigger->SetSize({1.5f, 6, 1.5f});
    pile = o->AddComponent<Pile>();
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* s = eng.CreateObject("Slice " + std::to_string(i));
      // The slices are 0.5 thick and 0.6 apart, so the lowest rests on the ground and a gap of 0.1
      // separates the others.
      s->transform().SetPosition({0, 0.25f + 0.6f * i, 0});
      s->AddComponent<engine::BoxCollider>()->SetSize({1, 0.5f, 1});
      auto* body = s->AddComponent<engine::Rigidbody>();
      body->SetKinematic(true);
      pile->Slices.emplace_back(body);
    }
  }
  // A target: a small static collider, off until placed.
  engine::GameObject* Target(glm::vec3 at) {
    engine::GameObject* t = eng.CreateObject("Target");
    t->SetLayer(kTargets);
    t->transform().SetPosition(at);
    t->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
    return t;
  }
  glm::vec3 At() const { return pile->transform().position(); }
  Pile* pile = nullptr;
};

TEST_F(PileTest, EachCentringReleasesTheFirstHeldSliceAndTheLastSwitchesThePileOff) {
  Steps(1);
  ASSERT_EQ(pile->Count(), 3);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    engine::GameObject* target = Target(At() + glm::vec3(0, 1, 0));  // right under the centre, heights never count
    // The first step makes the contact; the second is the first stay, in which the pile centres
    // itself and switches the target off.
    Steps(2);
    EXPECT_FALSE(target->ActiveSelf()) << "the target is switched off";
    // The release takes some time after the centring, so the count is read only when that is over.
    eng.RunFor(1.5f);
    EXPECT_EQ(pile->Count(), 2 - round);
    if (round < 2) {
      EXPECT_EQ(pile->Held().front().Get(), pile->Slices[static_cast<std::size_t>(round) + 1].Get())
          << "the editor's order: the first held slice goes";
      for (auto& s : pile->Held()) EXPECT_TRUE(s->isKinematic()) << "the rest froze again";
      EXPECT_TRUE(pile->gameObject().ActiveSelf());
    }
    EXPECT_FALSE(pile->Slices[static_cast<std::size_t>(round)]->isKinematic()) << "the released slice stays physical";
  }
  EXPECT_FALSE(pile->gameObject().ActiveSelf()) << "the last release switches the pile off";
  for (auto& s : pile->Slices) EXPECT_TRUE(s.Alive()) << "released slices stay in the scene";
}

TEST_F(PileTest, ATargetInReachDrawsThePileATenthOfTheGapPerStepThenItSnaps) {
  Steps(1);
  engine::GameObject* target = Target({0.5f, 0.1f, 0});
  Steps(1);  // the first contact: no stay yet
  float gap = 0.5f - At().x;
  int steps = 0;
  // The limit of 100 makes a pile that never arrives fail the checks below instead of looping for
  // good.
  while (target->ActiveSelf() && steps < 100) {
    Steps(1);
    ++steps;
    const float now = 0.5f - At().x;
    if (now > 0.01f && target->ActiveSelf()) EXPECT_NEAR(now, gap * 0.9f, 1e-4f) << "step " << steps;
    gap = now;
  }
  EXPECT_FALSE(target->ActiveSelf());
  EXPECT_NEAR(At().x, 0.5f, 1e-5f) << "the last 0.01 is one jump";
  EXPECT_NEAR(At().z, 0, 1e-5f);
  // 0.5 * 0.9^38 is about 0.009, the first value under 0.01, so the snap is due near step 38; the
  // bounds leave some room on both sides.
  EXPECT_GT(steps, 30);
  EXPECT_LT(steps, 45);
}

TEST_F(PileTest, TargetsFartherThanTheDrawRadiusLeaveThePileAlone) {
  Steps(1);
  // The target's near face is at z 0.7 and the trigger ends at 0.75, so they do touch, and only
  // the pile's own distance check can keep it still.
  engine::GameObject* t = Target({0.6f, 0, 0.8f});  // 1.0 away horizontally, inside the trigger box
  eng.RunFor(0.5f);
  EXPECT_EQ(At(), glm::vec3(0.0f));
  EXPECT_TRUE(t->ActiveSelf());
  EXPECT_EQ(pile->Count(), 3);
}

TEST_F(PileTest, HeldSlicesKeepThePilesXAndZWhateverPhysicsDoes) {
  Steps(1);
  engine::Rigidbody* top = pile->Slices[2].Get();
  // The top slice is set free behind the pile's back while still on its held list, so the pile has
  // to correct a body that physics really moves.
  top->SetKinematic(false);
  top->SetConstraints(engine::RigidbodyConstraints::None);
  top->SetVelocity({3, 0, -2});
  pile->transform().SetPosition({1, 0, 2});
  Steps(5);
  for (auto& s : pile->Held()) {
    EXPECT_NEAR(s->transform().position().x, 1, 1e-5f);
    EXPECT_NEAR(s->transform().position().z, 2, 1e-5f);
  }
}

TEST_F(PileTest, AnActivationOnAnEmptyPileOnlySwitchesItOff) {
  // Emptied before the first step, so the pile starts with nothing to hold.
  pile->Slices.clear();
  Steps(1);
  pile->ActivateSlices();
  eng.RunFor(1);
  EXPECT_FALSE(pile->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace racetest
