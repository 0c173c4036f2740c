/*
 * Runs racers in a small simulated world and checks how they start a race, boost, switch vehicles,
 * carry a handicap and report collisions. Steering enters through the controller's Drive, whose
 * first non-zero value starts the racers; from then on Drive reaches the current vehicle. What the
 * racers announce comes back through the bus messages recorded in `seen` and through listeners on
 * the racer itself. Tests advance time themselves, so a check right after a call sees its
 * immediate effect, while delayed effects need frames or a RunFor first.
 */
#include "game/race/Player.h"

#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "game/race/ColorScheme.h"

namespace racetest {
namespace {

using Seen = std::vector<std::string>;
// Equals the fixed frame time set in RaceTest; the expected speeds rely on the two being the same.
constexpr float h = 0.02f;

// Holds one human and one AI racer, 4 apart in x so that their boxes, 1 wide, do not touch. The
// race has not started when a test begins: that takes a non-zero Drive on the controller.
class PlayerTest : public RaceTest {
 protected:
  PlayerTest() {
    human = Racer("Human", {0, 0, 0}, Driver::Human);
    ai = Racer("AI", {4, 0, 0}, Driver::AI);
    controller = human->GetComponent<PlayerController>();
    Steps(1);
  }
  Player* human = nullptr;
  Player* ai = nullptr;
  PlayerController* controller = nullptr;
};

TEST_F(PlayerTest, NothingDrivesBeforeTheFirstNonZeroInput) {
  for (int i = 0; i < 20; ++i) {
    // Both racers are told to steer fully, but the controller passes on a zero, which does not
    // count as input, so neither may move.
    human->Drive(1);
    ai->Drive(1);
    controller->Drive(0);
    Steps(1);
  }
  for (Player* p : {human, ai}) {
    EXPECT_EQ(p->CurrentVehicle()->Speed(), 0) << p->gameObject().Name();
    EXPECT_EQ(p->CurrentVehicle()->SteeringAngle(), 0);
    EXPECT_EQ(p->transform().position().z, 0);
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(PlayerTest, ATinyInputStartsTheRaceOnceAndDrivesInTheSameStep) {
  controller->Drive(1e-6f);
  // The exact list also fixes the order: the racer's message comes before the level's.
  EXPECT_EQ(seen, (Seen{"PlayerStartedPlaying:Human", "LevelStarted"}));
  EXPECT_TRUE(human->IsPlaying());
  EXPECT_TRUE(ai->IsPlaying());
  // The input's size sets the steering, not the speed. Speed closes the share h of its gap to the
  // target 1: 0 + (1 - 0) * 0.02 = 0.02.
  EXPECT_FLOAT_EQ(human->CurrentVehicle()->Speed(), h);
  controller->Drive(1);
  controller->Drive(0);
  controller->Drive(-1);
  EXPECT_EQ(seen.size(), 2u) << "started once";
  EXPECT_TRUE(controller->IsPlaying());
}

TEST_F(PlayerTest, OverlappingBoostsEachEndTheirOwnDurationAfterTheirStart) {
  Vehicle* v = human->CurrentVehicle();
  std::vector<int> counts;
  // The listener reads the count while it is being notified, so the list shows that the vehicle
  // stores the new count before it calls its listeners.
  v->onBoostChanged.AddListener([&](bool) { counts.push_back(v->NumBoosts()); });
  human->Boost();
  eng.RunFor(0.5f);
  human->Boost();
  eng.RunFor(0.5f);
  human->Boost();
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
  // Boosts started at 0, 0.5 and 1.0 s end at 2, 2.5 and 3 s.
  eng.RunFor(0.9f);
  // Now at 1.9 s, just before the first boost ends. The checks stay 0.1 s away from each end, five
  // steps, so rounding of the step times cannot decide them.
  EXPECT_EQ(v->NumBoosts(), 3);
  eng.RunFor(0.2f);  // 2.1 s
  EXPECT_EQ(v->NumBoosts(), 2);
  eng.RunFor(0.5f);  // 2.6 s
  EXPECT_EQ(v->NumBoosts(), 1);
  eng.RunFor(0.5f);  // 3.1 s
  EXPECT_EQ(v->NumBoosts(), 0);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 2, 1, 0}));
}

TEST_F(PlayerTest, ASecondSwitchWithinTheDelayIsIgnored) {
  int begun = 0;
  std::vector<std::string> switchedTo;
  // Two events differ only in the case of their first letter: onSwitched fires inside Switch, when
  // a switch begins, and OnSwitched fires after the delay with the new vehicle.
  human->onSwitched.AddListener([&] { ++begun; });
  human->OnSwitched.Add([&](Vehicle* v) { switchedTo.push_back(v->gameObject().Name()); });
  // A Ref rather than a plain pointer, because the object is destroyed by the switch and Alive()
  // must still be answerable afterwards.
  engine::Ref<Vehicle> car = human->CurrentVehicle();

  human->Switch(VehicleTemplateOf("Flyer"), {0, 0, 10});
  EXPECT_EQ(begun, 1);
  eng.RunFor(0.1f);
  // Comes 0.1 s into the first switch. It must neither fire onSwitched nor replace the pending
  // template or origin, which is why the origin below is still z = 10 and not 12.
  human->Switch(VehicleTemplateOf("Boat"), {0, 0, 12});
  eng.RunFor(0.3f);
  EXPECT_EQ(switchedTo, (Seen{"Flyer"}));
  EXPECT_EQ(begun, 1);
  EXPECT_FALSE(car.Alive()) << "the old vehicle's object is gone";
  ASSERT_EQ(human->CurrentVehicle()->gameObject().Name(), "Flyer");
  EXPECT_EQ(human->CurrentVehicle()->SwitchOrigin(), glm::vec3(0, 0, 10));
  EXPECT_EQ(human->CurrentVehicle()->transform().parent()->gameObject().Name(), "Vehicles");

  // With the first switch finished, a new one is accepted again, so the delay blocks only while a
  // switch is pending.
  human->Switch(VehicleTemplateOf("Boat"), {0, 0, 20});
  eng.RunFor(0.3f);
  EXPECT_EQ(switchedTo, (Seen{"Flyer", "Boat"}));
  EXPECT_EQ(begun, 2);
  std::vector<Vehicle*> vehicles;
  human->gameObject().GetComponentsInChildren<Vehicle>(vehicles);
  // Three vehicles have been used by now; the earlier two must be gone from the racer's children.
  EXPECT_EQ(vehicles.size(), 1u);
}

TEST_F(PlayerTest, ASwitchDuringABoostCarriesSpeedAndBoostsAndTheBoostEndsOnTheNewVehicle) {
  controller->Drive(1);
  for (int i = 0; i < 50; ++i) {
    controller->Drive(0.2f);
    Steps(1);
  }
  human->Boost();
  human->SetHandicap(0.5f);
  // Drive is not called between here and the check on the flyer, so the speed must arrive exactly
  // equal, without easing. The handicap of 0.5 is set to show that it stays behind with the old
  // vehicle.
  const float speed = human->CurrentVehicle()->Speed();
  human->Switch(VehicleTemplateOf("Flyer", {{"speed", 3}}), {1, 2, 3});
  eng.RunFor(0.3f);
  Vehicle* flyer = human->CurrentVehicle();
  ASSERT_EQ(flyer->gameObject().Name(), "Flyer");
  EXPECT_EQ(flyer->Speed(), speed);
  EXPECT_EQ(flyer->NumBoosts(), 1);
  EXPECT_EQ(flyer->Handicap(), 1) << "a new vehicle starts without handicap";
  // The body belongs to the racer, not to the vehicle, so the new vehicle has to take over the
  // same one.
  EXPECT_EQ(flyer->Body(), human->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(flyer->GetComponent<engine::Renderer>()->MaterialAt(0)->GetColor("_Color1"),
            engine::Assets::Load<ColorScheme>("colors/red.json")->color1);
  // 0.3 + 1.8 = 2.1 s after the boost began, past its 2 s. The boost keeps its original end time
  // and is taken off the vehicle that is current by then.
  eng.RunFor(1.8f);
  EXPECT_EQ(flyer->NumBoosts(), 0);
  // The flyer drives with its own settings.
  flyer->SetSpeed(3);
  // At its own target of 3 the flyer has no gap to close and stays at 3. With the car's target of
  // 1 it would drop to 3 + (1 - 3) * 0.02 = 2.96.
  controller->Drive(0);
  EXPECT_FLOAT_EQ(flyer->Speed(), 3);
}

TEST_F(PlayerTest, ASwitchWithoutATemplateKeepsTheVehicle) {
  int begun = 0;
  human->onSwitched.AddListener([&] { ++begun; });
  Vehicle* car = human->CurrentVehicle();
  human->Switch(nullptr, {0, 0, 5});
  eng.RunFor(0.5f);
  // onSwitched fires even for a null template, so it tells that a switch was asked for, not that
  // the vehicle changed.
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(human->CurrentVehicle(), car);

  // A template that holds no Vehicle is a content mistake: said, and the car stays.
  auto empty = std::make_shared<engine::ObjectTemplate>();
  empty->path = "templates/Empty.json";
  empty->Root("Nothing");
  engine::Log::Capture log;
  human->Switch(empty, {0, 0, 6});
  eng.RunFor(0.5f);
  EXPECT_EQ(human->CurrentVehicle(), car);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Vehicle template 'templates/Empty.json' has no Vehicle; racer 'Human' keeps its vehicle"));
  // The template's root must not be left in the world after the switch is refused.
  EXPECT_EQ(eng.FindObjectByName("Nothing"), nullptr);
}

TEST_F(PlayerTest, HandicapBelongsToTheVehicle) {
  human->SetHandicap(0.8f);
  EXPECT_EQ(human->CurrentVehicle()->Handicap(), 0.8f);
  // Set on the vehicle here and on the racer above: both ways reach the one value that the vehicle
  // keeps.
  ai->CurrentVehicle()->SetHandicap(1.2f);
  EXPECT_EQ(ai->Handicap(), 1.2f);
}

TEST_F(PlayerTest, RacersBuiltWhileContentIsEditedTakeNoPartInARace) {
  // The flag is off only while the racer is built, and is put back before the race starts so that
  // the other racers run normally.
  engine::Application::SetPlaying(false);
  Player* edited = Racer("Edited", {8, 0, 0}, Driver::AI);
  engine::Application::SetPlaying(true);
  EXPECT_EQ(edited->CurrentVehicle(), nullptr);
  controller->Drive(1);
  EXPECT_FALSE(edited->IsPlaying());
  edited->Boost();  // no task to run: nothing happens
}

// Bodies meet head on: `a` at z = 0 drives into `b` at z = 2.5.
class CollisionTest : public RaceTest {
 protected:
  // At speed 5, twenty steps of 0.02 s cover up to 2 units. The boxes are 2 long, so centres 2.5
  // apart leave a gap of 0.5, closed after about 0.1 s.
  void Collide(engine::Rigidbody* a) {
    a->SetVelocity({0, 0, 5});
    Steps(20);
  }
};

// Who drives into whom does not matter: the first two cases swap the roles, and the AI is braked
// in both. No controller gets any input here, so hits are reported without a started race.
TEST_F(CollisionTest, BothRacersReportAndOnlyAnAIHitByTheHumanIsBraked) {
  struct Case {
    const char* what;
    Driver first, second;  // the first drives into the second
    const char *firstName, *secondName;
    bool firstBraked, secondBraked;
  } cases[] = {
      {"human into AI", Driver::Human, Driver::AI, "Human", "AI", false, true},
      {"AI into human", Driver::AI, Driver::Human, "AI", "Human", true, false},
      {"AI into AI", Driver::AI, Driver::AI, "A", "B", false, false},
  };
  float lane = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Racers of earlier cases stay in the world, so their messages are dropped and the new pair
    // gets a lane 10 further along x.
    seen.clear();
    lane += 10;  // each case on a track of its own
    Player* a = Racer(c.firstName, {lane, 0, 0}, c.first);
    Player* b = Racer(c.secondName, {lane, 0, 2.5f}, c.second);
    Seen heardByA, heardByB;
    a->OnCollidedWithPlayer.Add([&](Player* other) { heardByA.push_back(other->gameObject().Name()); });
    b->OnCollidedWithPlayer.Add([&](Player* other) { heardByB.push_back(other->gameObject().Name()); });
    Steps(1);
    Collide(a->GetComponent<engine::Rigidbody>());
    // Which of the two racers reports first is not promised, so the messages are sorted and the
    // expected pair is put in the same order.
    std::sort(seen.begin(), seen.end());
    const std::string hitA = std::string("PlayerHit:") + c.firstName + ">" + c.secondName;
    const std::string hitB = std::string("PlayerHit:") + c.secondName + ">" + c.firstName;
    EXPECT_EQ(seen, (hitA < hitB ? Seen{hitA, hitB} : Seen{hitB, hitA}));
    EXPECT_EQ(heardByA, Seen{c.secondName});
    EXPECT_EQ(heardByB, Seen{c.firstName});
    // Twenty steps are 0.4 s, well within the 2 s a brake lasts, so a brake from the contact is
    // still on here.
    EXPECT_EQ(a->CurrentVehicle()->IsBraked(), c.firstBraked);
    EXPECT_EQ(b->CurrentVehicle()->IsBraked(), c.secondBraked);
  }
}

// Covers two kinds of non-racer: the crate has a body but no Player, and the post is a collider
// without a body. The racer is sent forward to the crate, then back to the post.
TEST_F(CollisionTest, BodiesAndCollidersThatAreNoRacerSendNothing) {
  Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
  Crate("Crate", {0, 0, 1.6f});
  engine::GameObject* post = eng.CreateObject("Post");
  post->transform().SetPosition({0, 0, -1.6f});
  post->AddComponent<engine::BoxCollider>();
  int collided = 0;
  human->OnCollidedWithPlayer.Add([&](Player*) { ++collided; });
  Steps(1);
  Collide(human->GetComponent<engine::Rigidbody>());
  human->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, -8});
  Steps(30);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(collided, 0);
}

}  // namespace
}  // namespace racetest
