/*
 * Checks the speed lines and camera framing that follow one racer. Rig builds a camera with a
 * particle system and a target group below it, and the component works out its racer from what the
 * camera follows. Boost events then start the lines, while trigger volumes add pieces to the
 * target group or take them out as a racer drives through. Results are read back as text, one
 * entry per group member, so order, weight and radius are compared together.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/TargetGroup.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/presentation/AddCameraTarget.h"
#include "game/presentation/CameraSpeedLines.h"
#include "game/presentation/RemoveCameraTarget.h"
#include "game/race/RaceFixture.h"
#include "game/track/Booster.h"

namespace racetest {
namespace {

class SpeedLinesTest : public RaceTest {
 protected:
  SpeedLinesTest() {
    // A switch delay of 0 lets the vehicle swap in the last test finish within a couple of steps.
    human = Racer("Human", {0, 0, 0}, Driver::Human, engine::Json::object(), {{"switchDelay", 0}});
    ai = Racer("AI", {4, 0, 0}, Driver::AI);
    Steps(1);
  }
  // A race camera following `follow` (none yet: aimed later), with speed
  // lines and a target group below it.
  CameraSpeedLines* Rig(engine::Transform* follow) {
    engine::GameObject* cam = eng.CreateObject("Game View");
    // Kept inactive while it is put together, so the followed transform, the particles and the
    // target group are in place when the component first becomes active.
    cam->SetActive(false);
    cam->AddComponent<engine::VirtualCamera>()->follow = follow;
    eng.CreateObject("Speed Lines", &cam->transform())->AddComponent<engine::ParticleSystem>();
    auto* group = eng.CreateObject("Framing", &cam->transform())->AddComponent<engine::TargetGroup>();
    group->AddMember(&ai->transform(), 1, 1);  // left over from the editor: cleared at creation
    auto* lines = cam->AddComponent<CameraSpeedLines>();
    cam->SetActive(true);
    return lines;
  }
  // The group sits on a child of the camera, so it is looked up from there on each call and must
  // exist below `lines`.
  engine::TargetGroup& Group(CameraSpeedLines* lines) {
    return *lines->gameObject().GetComponentInChildren<engine::TargetGroup>();
  }
  // "Name weight/radius" per member.
  std::vector<std::string> Members(CameraSpeedLines* lines) {
    std::vector<std::string> out;
    for (auto& m : Group(lines).members)
      out.push_back(fmt::format("{} {}/{}", m.target ? m.target->gameObject().Name() : "?", m.weight, m.radius));
    return out;
  }
  engine::GameObject* Volume(const std::string& name, glm::vec3 at) {
    engine::GameObject* o = eng.CreateObject(name);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({12, 2, 1});
    box->SetTrigger(true);
    return o;
  }
  // `piece` is the object that a target adder should frame. Without it the `transform` field is
  // left unread, and a remover then acts on the object it sits on.
  template <class T>
  T* Wire(engine::GameObject* o, CameraSpeedLines* lines, engine::GameObject* piece = nullptr) {
    // Wired as content wires it: references read through the component's description.
    T* c = o->AddComponent<T>();
    engine::ReadContext ctx;
    // The id "lines" gives the camera object and any other id gives `piece`, so the two references
    // below resolve to different objects.
    ctx.findObject = [&](const std::string& id) { return id == "lines" ? &lines->gameObject() : piece; };
    c->Type()->FindField("cameraSpeedLines")->read(*c, {{"ref", "lines"}, {"component", "CameraSpeedLines"}}, ctx);
    if (piece) c->Type()->FindField("transform")->read(*c, engine::Json{{"ref", "piece"}}, ctx);
    ctx.RunFixups();
    return c;
  }
  // Sends a racer along +z through everything placed between z = 0 and 20.
  void Drive(Player* p, float x) {
    auto* body = p->GetComponent<engine::Rigidbody>();
    // The move is given one step to take effect before the speed is set, so the run begins at z =
    // 0 wherever the racer ended its last one.
    body->MovePosition({x, 0, 0});
    Steps(1);
    body->SetVelocity({0, 0, 20});
    Steps(60);
  }

  Player* human = nullptr;
  Player* ai = nullptr;
};

TEST_F(SpeedLinesTest, OnlyTheFollowedRacersBoostStartsTheLines) {
  CameraSpeedLines* lines = Rig(&human->CurrentVehicle()->transform());
  ASSERT_EQ(lines->FollowingPlayer(), human);
  EXPECT_EQ(Members(lines), (std::vector<std::string>{"Human 2/2"})) << "the followed racer, first";
  auto* pad = eng.CreateObject("Pad")->AddComponent<Booster>();
  EventBus::Send(std::make_shared<PlayerBoosted>(pad, ai));
  EXPECT_FALSE(lines->SpeedLines()->IsPlaying());
  EventBus::Send(std::make_shared<PlayerBoosted>(pad, human));
  EXPECT_TRUE(lines->SpeedLines()->IsPlaying());

  // Switching the component off and on repeats its setup. The racer must still be listed once,
  // since a second entry would count double in the framing.
  lines->SetEnabled(false);
  lines->SetEnabled(true);
  EXPECT_EQ(Members(lines), (std::vector<std::string>{"Human 2/2"})) << "enabled again: not added twice";
}

TEST_F(SpeedLinesTest, ACameraAimedWhenTheRaceStartsFindsItsRacerThen) {
  CameraSpeedLines* lines = Rig(nullptr);
  EXPECT_EQ(lines->FollowingPlayer(), nullptr);
  EXPECT_TRUE(Members(lines).empty());
  // The racer is looked up when the rig becomes active, so the camera has to be aimed between
  // switching it off and switching it on again.
  lines->gameObject().SetActive(false);
  lines->GetComponent<engine::VirtualCamera>()->follow = &human->CurrentVehicle()->transform();
  lines->gameObject().SetActive(true);  // the rig switches it on with the race
  EXPECT_EQ(lines->FollowingPlayer(), human);
  EXPECT_EQ(Members(lines), (std::vector<std::string>{"Human 2/2"}));
}

TEST_F(SpeedLinesTest, AddersAndRemoversFrameThePiecesTheHumanDrivesPast) {
  CameraSpeedLines* lines = Rig(&human->CurrentVehicle()->transform());
  engine::GameObject* arch = Volume("Arch", {0, 0, 12});
  Wire<AddCameraTarget>(Volume("Adder", {0, 0, 5}), lines, arch);
  engine::GameObject* stray = Volume("Stray Remover", {0, 0, 8});
  Wire<RemoveCameraTarget>(stray, lines);

  Drive(ai, 0);
  EXPECT_EQ(Members(lines), (std::vector<std::string>{"Human 2/2"})) << "an AI racer's collider is not tagged Player";
  Drive(human, 0);
  Drive(human, 0);
  EXPECT_EQ(Members(lines), (std::vector<std::string>{"Human 2/2", "Arch 0.5/0.5"}))
      << "driven through twice, added once; a remover whose object was never added changes nothing";
  ASSERT_EQ(lines->SavedTargets().size(), 2u);

  // The piece's own remover takes it out; a vehicle swapped in by a gate
  // wears the racer's tag too.
  Wire<RemoveCameraTarget>(arch, lines);
  human->Switch(VehicleTemplateOf("Flyer"), {0, 0, 0});
  // The vehicle is replaced during these steps. The name check that follows makes sure the last
  // drive really uses the new one.
  Steps(2);
  ASSERT_EQ(human->CurrentVehicle()->gameObject().Name(), "Flyer");
  EXPECT_EQ(human->CurrentVehicle()->gameObject().Tag(), "Player");
  // The run meets the adder at z = 5 before the arch at z = 12. The arch is already listed, so the
  // adder changes nothing, and its own remover then has the last word.
  Drive(human, 0);
  EXPECT_EQ(Members(lines), (std::vector<std::string>{"Human 2/2"}));
  EXPECT_EQ(lines->SavedTargets().size(), 1u);
}

}  // namespace
}  // namespace racetest
