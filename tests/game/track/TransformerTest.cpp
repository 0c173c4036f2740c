#include "game/track/Transformer.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "game/race/RaceFixture.h"
#include "game/race/VehicleKind.h"
#include "game/track/SetSpline.h"
#include "game/track/TransformerGate.h"

namespace racetest {
namespace {

// Gates and switchers fed with the contacts physics would report, so each
// case says exactly which collider entered when.
class GateTest : public RaceTest {
 protected:
  // Order matters: the gates and options are assigned first, and the transformer's creation step
  // then passes the options on to the gates. The listeners come last and count how often each
  // gate's event fires.
  GateTest() {
    flyer = IconVehicle("Flyer", "materials/Booster.json", 20);
    tank = IconVehicle("Tank", "", 12);
    engine::GameObject* pair = eng.CreateObject("Transformer");
    pair->transform().SetPosition({0, 0, 30});
    left = Gate("Left", pair, -3);
    right = Gate("Right", pair, 3);
    transformer = pair->AddComponent<Transformer>();
    transformer->leftGate = left;
    transformer->rightGate = right;
    transformer->optionLeft = flyer;
    transformer->optionRight = tank;
    transformer->OnCreate();  // as at creation, now that the options are set
    human = Racer("Human", {0, 0, 0}, Driver::Human);
    ai = Racer("AI", {3, 0, 0}, Driver::AI);
    left->onSwitched.AddListener([this] { ++leftFired; });
    right->onSwitched.AddListener([this] { ++rightFired; });
  }
  static VehicleTemplate IconVehicle(const std::string& name, const std::string& icon, float speed) {
    engine::Json fields = {{"speed", speed}};
    // The field is left out when there is no icon name, so the template has no icon entry at all
    // instead of an empty one.
    if (!icon.empty()) fields["iconMaterial"] = icon;
    return VehicleTemplateOf(name, fields);
  }
  TransformerGate* Gate(const std::string& name, engine::GameObject* pair, float x) {
    engine::GameObject* o = eng.CreateObject(name, &pair->transform());
    // The offset is relative to the pair at z 30, which puts the gates at x -3 and 3 on the road.
    o->transform().SetLocalPosition({x, 0, 0});
    o->AddComponent<engine::BoxCollider>()->SetTrigger(true);
    engine::GameObject* icon = eng.CreateObject("Icon", &o->transform());
    auto* gate = o->AddComponent<TransformerGate>();
    gate->iconRenderer = icon->AddComponent<engine::MeshRenderer>();
    return gate;
  }
  static std::string Kind(Player* p) { return KindName(*p->CurrentVehicle()); }

  VehicleTemplate flyer, tank;
  Transformer* transformer = nullptr;
  TransformerGate *left = nullptr, *right = nullptr;
  Player *human = nullptr, *ai = nullptr;
  int leftFired = 0, rightFired = 0;
};

TEST_F(GateTest, GatesTakeTheirOptionsAndShowTheirIcons) {
  EXPECT_EQ(left->Vehicle(), flyer);
  EXPECT_EQ(right->Vehicle(), tank);
  const engine::Material* icon = left->iconRenderer->MaterialAt(0);
  ASSERT_NE(icon, nullptr);
  // Addresses are compared, so the gate must show the shared asset itself and not a copy with the
  // same look.
  EXPECT_EQ(icon, engine::Assets::Load<engine::Material>("materials/Booster.json").get());
  EXPECT_EQ(right->iconRenderer->MaterialAt(0), nullptr) << "an option without an icon leaves no material";
  // The left gate showed a material until now, so the null found below proves that the refresh
  // clears an old icon.
  transformer->optionLeft = nullptr;
  transformer->UpdateIcons();
  EXPECT_EQ(left->iconRenderer->MaterialAt(0), nullptr) << "an unset option leaves no material";
}

TEST_F(GateTest, ARacerIsSwitchedOnceKeepingSpeedAndBoosts) {
  // 9 is neither the Flyer's own 20 nor the Tank's 12, so finding it after the swap shows that it
  // was carried over.
  human->CurrentVehicle()->SetSpeed(9);
  human->Boost();
  left->OnTriggerBegin(ColliderOf(human));
  left->OnTriggerBegin(ColliderOf(human));  // a second collider, or a bounce back in
  EXPECT_EQ(Kind(human), "Car") << "the swap waits for the switch delay";
  // The extra 0.05 seconds puts the check safely after the delayed swap.
  eng.RunFor(human->SwitchDelay() + 0.05f);
  EXPECT_EQ(Kind(human), "Flyer");
  EXPECT_EQ(human->CurrentVehicle()->Speed(), 9);
  EXPECT_EQ(human->CurrentVehicle()->NumBoosts(), 1);
  // The gate's position is handed to the new vehicle, which a flying one uses as the base for its
  // height.
  EXPECT_EQ(human->CurrentVehicle()->SwitchOrigin(), left->transform().position());
  // The swap brings a new collider, so this contact shows that the gate remembers the racer and
  // not the collider.
  left->OnTriggerBegin(ColliderOf(human));  // the new vehicle's collider, later
  eng.RunFor(0.5f);
  EXPECT_EQ(left->TransformedPlayers().size(), 1u);
  EXPECT_EQ(leftFired, 1);
}

TEST_F(GateTest, EachGateOfAPairSwitchesInTheOrderOfContact) {
  left->OnTriggerBegin(ColliderOf(ai));
  // The first swap has to finish before the second gate is met, or the racer would ignore that
  // gate. The vehicle of the later gate is the one that stays.
  eng.RunFor(0.5f);
  right->OnTriggerBegin(ColliderOf(ai));
  eng.RunFor(0.5f);
  EXPECT_EQ(Kind(ai), "Tank");
  EXPECT_EQ(leftFired + rightFired, 0) << "AI racers never fire the gate's event";
}

TEST_F(GateTest, AGateMetWhileASwitchIsBusyRecordsTheRacerAndNeverSwitchesIt) {
  left->OnTriggerBegin(ColliderOf(human));
  right->OnTriggerBegin(ColliderOf(human));  // within the switch delay: ignored by the racer
  eng.RunFor(0.5f);
  EXPECT_EQ(Kind(human), "Flyer");
  right->OnTriggerBegin(ColliderOf(human));
  eng.RunFor(0.5f);
  EXPECT_EQ(Kind(human), "Flyer") << "the right gate already counted this racer";
  // The one event dates from the first contact: the gate records and fires although the racer
  // refused the swap, and the later contact finds the racer on the list.
  EXPECT_EQ(rightFired, 1);
}

TEST_F(GateTest, AGateWithoutAVehicleRecordsAndAnnouncesButKeepsTheVehicle) {
  // Without a template only the swap is skipped; the recording and the event go on as usual.
  left->SetVehicle(nullptr);
  left->OnTriggerBegin(ColliderOf(human));
  eng.RunFor(0.5f);
  EXPECT_EQ(Kind(human), "Car");
  EXPECT_EQ(left->TransformedPlayers().size(), 1u);
  EXPECT_EQ(leftFired, 1);
}

TEST_F(GateTest, CollidersWithoutARacerAreIgnored) {
  engine::Rigidbody* crate = Crate("Crate", {0, 0, 30});
  // The crate's collider has a body without a racer, the loose one has no body, and both must end
  // before anything is recorded.
  left->OnTriggerBegin(*crate->GetComponent<engine::Collider>());
  engine::GameObject* loose = eng.CreateObject("Loose");
  left->OnTriggerBegin(*loose->AddComponent<engine::BoxCollider>());
  EXPECT_TRUE(left->TransformedPlayers().empty());
  EXPECT_EQ(leftFired, 0);
}

class SplineSwitchTest : public RaceTest {
 protected:
  SplineSwitchTest() {
    engine::GameObject* o = eng.CreateObject("Fork");
    o->AddComponent<engine::BoxCollider>()->SetTrigger(true);
    fork = o->AddComponent<SetSpline>();
    // The splines go into two lists because the fork shortens its own; `paths` keeps all three for
    // comparison.
    for (const char* name : {"A", "B", "C"}) {
      auto* s = eng.CreateObject(name)->AddComponent<engine::Spline>();
      fork->splines.emplace_back(s);
      paths.emplace_back(s);
    }
  }
  // Meant for AI racers only: the controller is used without a test for null.
  engine::Spline* PathOf(Player* p) { return p->GetComponent<AIPlayerController>()->CurrentSpline(); }
  SetSpline* fork = nullptr;
  std::vector<engine::Ref<engine::Spline>> paths;
};

TEST_F(SplineSwitchTest, PicksAreTakenOffTheListUntilOneIsLeftForEveryone) {
  std::vector<Player*> ai;
  for (int i = 0; i < 4; ++i) ai.push_back(Racer("AI" + std::to_string(i), {3.0f * i, 0, 0}, Driver::AI));
  fork->OnTriggerBegin(ColliderOf(ai[0]));
  fork->OnTriggerBegin(ColliderOf(ai[0]));  // once per racer
  // The list goes from 3 to 2 with the first racer, whose second contact takes nothing, then to 1
  // with the next. The remaining spline is handed out without being removed.
  ASSERT_EQ(fork->splines.size(), 2u);
  fork->OnTriggerBegin(ColliderOf(ai[1]));
  ASSERT_EQ(fork->splines.size(), 1u);
  fork->OnTriggerBegin(ColliderOf(ai[2]));
  fork->OnTriggerBegin(ColliderOf(ai[3]));
  EXPECT_EQ(fork->splines.size(), 1u) << "the last spline stays";
  // Which spline is picked is left open, so these checks compare the picks with each other and
  // hold for whatever order comes out.
  EXPECT_NE(PathOf(ai[0]), PathOf(ai[1]));
  const engine::Spline* last = fork->splines.front().Get();
  EXPECT_NE(PathOf(ai[0]), last);
  EXPECT_NE(PathOf(ai[1]), last);
  EXPECT_EQ(PathOf(ai[2]), last);
  EXPECT_EQ(PathOf(ai[3]), last);
  EXPECT_EQ(fork->TransformedPlayers().size(), 4u);
}

TEST_F(SplineSwitchTest, RivalsStandingInTheVolumeAreServedAtItsStartBeforeAnyContact) {
  fork->GetComponent<engine::BoxCollider>()->SetSize({13, 9, 12});
  Player* human = Racer("Human", {-1.5f, 0, 0}, Driver::Human);
  Player* left = Racer("Left", {-4.5f, 0, 2}, Driver::AI);
  Player* right = Racer("Right", {4.5f, 0, -2}, Driver::AI);
  Player* ahead = Racer("Ahead", {0, 0, 30}, Driver::AI);
  // A start with no physics step yet: no contact has been reported.
  const long long steps = eng.time().physicsStepCount;
  eng.SetFixedFrameTime(0.005f);
  eng.RunFrames(1);
  ASSERT_EQ(eng.time().physicsStepCount, steps);
  EXPECT_TRUE(PathOf(left));
  EXPECT_TRUE(PathOf(right));
  EXPECT_NE(PathOf(left), PathOf(right));
  EXPECT_FALSE(PathOf(ahead)) << "outside the volume";
  ASSERT_EQ(fork->TransformedPlayers().size(), 2u);
  EXPECT_EQ(NameOf(fork->TransformedPlayers()[0]), "Left") << "served in scene order";
  // Their contacts, when they come, serve nobody twice.
  engine::Spline* first = PathOf(left);
  fork->OnTriggerBegin(ColliderOf(left));
  fork->OnTriggerBegin(ColliderOf(human));
  EXPECT_EQ(PathOf(left), first);
  EXPECT_EQ(fork->splines.size(), 1u);
  EXPECT_EQ(fork->TransformedPlayers().size(), 2u);
}

TEST_F(SplineSwitchTest, TheHumanRacerIsLeftAlone) {
  Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
  fork->OnTriggerBegin(ColliderOf(human));
  EXPECT_TRUE(fork->TransformedPlayers().empty());
  EXPECT_EQ(fork->splines.size(), 3u);
}

TEST_F(SplineSwitchTest, AnEmptyListFailsThePickAndLetsTheRacerTryAgain) {
  Player* racer = Racer("AI", {0, 0, 0}, Driver::AI);
  engine::Spline* before = paths[0].Get();
  // A known path is set first, so that the failed pick can be seen to leave it alone.
  racer->GetComponent<AIPlayerController>()->SetSpline(before);
  fork->splines.clear();
  {
    // The failure does not come out of the call as an exception; it ends up in the log, which is
    // captured for this block only.
    engine::Log::Capture log;
    fork->OnTriggerBegin(ColliderOf(racer));
    EXPECT_TRUE(log.ContainsText("Collection must not be empty.")) << "reported to the log";
  }
  EXPECT_EQ(PathOf(racer), before) << "keeps its path";
  EXPECT_TRUE(fork->TransformedPlayers().empty()) << "not recorded";
  // The racer was not recorded, so once the list has an entry again the same contact succeeds.
  // With a single spline the result is certain.
  fork->splines.push_back(paths[2]);
  fork->OnTriggerBegin(ColliderOf(racer));
  EXPECT_EQ(PathOf(racer), paths[2].Get());
}

}  // namespace
}  // namespace racetest
