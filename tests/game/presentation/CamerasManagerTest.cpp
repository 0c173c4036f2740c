/*
 * Drives the camera manager through level messages and boosts, and checks which camera is live,
 * what it follows and when the zoom animations play. Messages go over the event bus, the manager
 * reacts by switching camera objects or playing animator states, and the fixture records those
 * states in order. Timing is checked by counting frames, so a boost's place relative to a frame
 * matters. Most tests use a small inline level; one uses the cameras template as a level scene
 * places it.
 */
#include "game/presentation/CamerasManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/Player.h"
#include "game/race/Vehicle.h"
#include "game/track/PlayerBoosted.h"

namespace {

// A level's racer and camera rig as content wires them.
constexpr const char* kLevel = R"({"objects": [{"name": "Level", "children": [
  {"id": "racer", "name": "Racer", "position": [0, 0, 10], "components": [{"type": "Player"}],
   "children": [{"name": "Car", "components": [{"type": "Vehicle"}]}]},
  {"id": "rival", "name": "Rival", "components": [{"type": "Player"}],
   "children": [{"name": "Car", "components": [{"type": "Vehicle"}]}]},
  {"name": "Main Camera", "components": [{"type": "CameraBrain"}]},
  {"name": "Cameras", "components": [
     {"type": "Animator", "controller": {"states": [{"name": "Idle"},
        {"name": "CameraZoomIn", "duration": 0.2}, {"name": "CameraZoomOut", "duration": 0.4}]}},
     {"type": "CamerasManager",
      "_startingViewCamera": {"ref": "start", "component": "VirtualCamera"},
      "_gameViewCamera": {"ref": "game", "component": "VirtualCamera"},
      "_endLevelCamera": {"ref": "end", "component": "VirtualCamera"},
      "_player": {"ref": "racer", "component": "Player"},
      "_blendy": {"blends": [{"from": "StartCam", "to": "GameCam", "style": "EaseInOut", "duration": 0.8}]}}],
   "children": [
     {"id": "start", "name": "StartCam", "components": [{"type": "VirtualCamera"}]},
     {"id": "game", "name": "GameCam", "components": [{"type": "VirtualCamera"}]},
     {"id": "end", "name": "EndCam", "position": [0, 4, 2], "components": [{"type": "VirtualCamera"}]}]}]}]})";

// Spawns the inline level and keeps pointers into it. They are plain pointers, so a test that
// destroys an object must not use its pointer afterwards.
struct CamerasManagerTest : ::testing::Test {
  CamerasManagerTest() {
    // 0.25 has an exact binary form, so eight frames are exactly 2 s and the frame counts below
    // cannot drift by one.
    eng.SetFixedFrameTime(0.25f);  // frame times that add up exactly
    auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(kLevel), "level.json");
    level = eng.Spawn(*tmpl);
    manager = Find("Cameras")->GetComponent<CamerasManager>();
    anim = Find("Cameras")->GetComponent<engine::Animator>();
    racer = Find("Racer")->GetComponent<Player>();
    // Idle is left out, so the list holds zoom-ins and zoom-outs alone, in the order they were
    // played.
    anim->OnStateChanged.Add([this](const std::string&, const std::string& state) {
      if (state != "Idle") played.push_back(state);
    });
    eng.Frame();  // a boost sent between frames belongs to the frame just run
  }
  // Looks below the level root and expects a match: a missing path is a null dereference. An
  // object moved out of the level can no longer be found this way.
  engine::GameObject* Find(const std::string& path) const { return &level->transform().Find(path)->gameObject(); }
  // Searches by name over the whole scene, inactive cameras included, because the end camera
  // changes its parent and most cameras are switched off at a given time.
  engine::VirtualCamera* Camera(const char* name) const {
    for (engine::VirtualCamera* c : engine::FindObjectsOfType<engine::VirtualCamera>(true))
      if (c->gameObject().Name() == name) return c;
    return nullptr;
  }
  // Joins the names of the active cameras, so comparing with a single name also proves that the
  // other two are off. Two live cameras would give, for example, "StartCamGameCam".
  std::string Live() const {
    std::string s;
    for (const char* name : {"StartCam", "GameCam", "EndCam"})
      if (Camera(name)->gameObject().ActiveSelf()) s += name;
    return s;
  }
  // Without an argument the boost is the racer's own; the rival is passed to stand for another
  // player.
  void Boost(Player* who = nullptr) { EventBus::Send(std::make_shared<PlayerBoosted>(nullptr, who ? who : racer)); }
  // Frames until the zoom-out is played; -1 when it is not within `limit`.
  int FramesUntilZoomOut(int limit = 100) {
    // Looks at the last state played, so the caller must have a zoom-in as the latest entry. With
    // an old zoom-out still last, this would return 1 at once.
    for (int i = 1; i <= limit; ++i) {
      eng.Frame();
      if (!played.empty() && played.back() == "CameraZoomOut") return i;
    }
    return -1;
  }

  // Declared before the engine, so it is capturing before the level is spawned and until the
  // engine is gone.
  engine::Log::Capture log;  // racers without colours warn
  engine::Engine eng;
  engine::GameObject* level = nullptr;
  CamerasManager* manager = nullptr;
  engine::Animator* anim = nullptr;
  Player* racer = nullptr;
  std::vector<std::string> played;
};

TEST_F(CamerasManagerTest, OneCameraLivePerStageAndTheEndCameraRidesWithThePlayer) {
  EXPECT_EQ(Live(), "StartCam");
  ASSERT_NE(manager->Brain(), nullptr);
  ASSERT_NE(manager->Brain()->customBlends, nullptr);
  EXPECT_NE(manager->Brain()->customBlends->Find("StartCam", "GameCam"), nullptr);
  EXPECT_EQ(Camera("EndCam")->transform().parent(), &racer->transform());
  // The racer stands at z 10 and the camera at z 2. Taking the racer as parent while keeping the
  // world position gives an offset of 0, 4, -8.
  EXPECT_EQ(Camera("EndCam")->transform().position(), glm::vec3(0, 4, 2));  // world position kept

  EventBus::Send(std::make_shared<LevelStarted>("Track01", 0, 0, 0));
  EXPECT_EQ(Live(), "GameCam");
  Vehicle* car = racer->CurrentVehicle();
  EXPECT_EQ(Camera("GameCam")->lookAt.Get(), &car->transform());
  EXPECT_EQ(Camera("GameCam")->follow.Get(), &car->transform());  // no Turn on this vehicle
  EXPECT_TRUE(log.ContainsText("has no Turn; the race camera follows the vehicle itself"));

  racer->transform().SetPosition({0, 0, 90});
  EventBus::Send(std::make_shared<LevelFailed>("Track01", 0, 0, 0));
  EXPECT_EQ(Live(), "EndCam");
  // The offset of -8 rides along: 90 - 8 = 82, with the height still 4.
  EXPECT_EQ(Camera("EndCam")->transform().position(), glm::vec3(0, 4, 82));
  EXPECT_EQ(Camera("GameCam")->lookAt.Get(), &car->transform());  // left as it was
}

TEST_F(CamerasManagerTest, ZoomLastsTwoSecondsPerBoostFromItsStart) {
  Boost();
  EXPECT_EQ(played, (std::vector<std::string>{"CameraZoomIn"}));
  EXPECT_TRUE(manager->Zoomed());
  EXPECT_EQ(FramesUntilZoomOut(), 8);  // 8 frames of 0.25 s
  EXPECT_FALSE(manager->Zoomed());

  // Three quick boosts, the AI's included: one zoom-in, six seconds.
  Boost();
  eng.Frame();
  Boost(Find("Rival")->GetComponent<Player>());
  Boost();
  // Three boosts of 2 s each. The value is the zoom's whole length and not the time left, since
  // one frame has already gone by.
  EXPECT_FLOAT_EQ(manager->ZoomingFor(), 6.0f);
  // Six seconds are 24 frames from the first boost, and one of them was run before the other two
  // boosts.
  EXPECT_EQ(FramesUntilZoomOut(), 23);
  EXPECT_EQ(played, (std::vector<std::string>{"CameraZoomIn", "CameraZoomOut", "CameraZoomIn", "CameraZoomOut"}));

  // A boost late in a zoom adds to its end; one after the zoom-out starts anew.
  Boost();
  eng.RunFrames(7);
  Boost();
  // The second boost moves the end from 2 s to 4 s, which is 16 frames from the start; 7 have been
  // run, so 9 remain.
  EXPECT_EQ(FramesUntilZoomOut(), 9);
  Boost();
  // The finished zoom leaves nothing behind: the length is 2 s again and not added to the earlier
  // 4 s.
  EXPECT_FLOAT_EQ(manager->ZoomingFor(), 2.0f);
  EXPECT_EQ(FramesUntilZoomOut(), 8);
}

// Boosts come from trigger contacts, inside a physics step of the frame.
struct BoostInStep : engine::Component {
  bool armed = false;
  Player* racer = nullptr;
  void OnPhysicsStep() override {
    if (!armed) return;
    // Disarmed before sending, so one boost goes out however many physics steps the frame takes.
    armed = false;
    EventBus::Send(std::make_shared<PlayerBoosted>(nullptr, racer));
  }
};

TEST_F(CamerasManagerTest, ABoostInsideAPhysicsStepCountsItsFrameOnce) {
  auto* pad = eng.CreateObject("Pad")->AddComponent<BoostInStep>();
  pad->racer = racer;
  pad->armed = true;
  eng.Frame();  // the boost's frame
  ASSERT_EQ(played, (std::vector<std::string>{"CameraZoomIn"}));
  // The frame in which the boost happened is not one of the eight. This matches a boost sent
  // between frames, which belongs to the frame just run, so both kinds of boost zoom equally long.
  EXPECT_EQ(FramesUntilZoomOut(), 8);
}

TEST_F(CamerasManagerTest, AtTimeScaleZeroTheZoomNeverEnds) {
  engine::Time::SetTimeScale(0);
  Boost();
  // At normal speed 200 frames would be 50 s, far beyond the 2 s zoom. The zoom runs on game time,
  // which stands still here.
  EXPECT_EQ(FramesUntilZoomOut(200), -1);
  EXPECT_TRUE(manager->Zoomed());
  engine::Time::SetTimeScale(1);
}

TEST_F(CamerasManagerTest, ASwitchBeforeTheStartRetargetsTheGameViewWhileItsComponentIsEnabled) {
  auto flyer = std::make_shared<engine::ObjectTemplate>();
  // The Turn sits on a child and not on the vehicle itself, so the follow target and the look-at
  // target must come out as different transforms.
  flyer->Root("Flyer").With("Vehicle").Child("Model").With("Turn");
  racer->Switch(flyer, {0, 0, 20});
  eng.RunFor(0.5f);
  ASSERT_EQ(racer->CurrentVehicle()->gameObject().Name(), "Flyer");
  // The game view's object is still off before the start, but its component is enabled, and that
  // is what decides whether it is retargeted.
  EXPECT_FALSE(Camera("GameCam")->gameObject().ActiveSelf());
  EXPECT_EQ(Camera("GameCam")->lookAt.Get(), &racer->CurrentVehicle()->transform());
  EXPECT_EQ(Camera("GameCam")->follow.Get(), racer->CurrentVehicle()->transform().Find("Model"))
      << "the new vehicle's Turn";

  Camera("GameCam")->SetEnabled(false);
  racer->Switch(flyer, {0, 0, 40});
  eng.RunFor(0.5f);
  // Whether the old target is still there is left open; what counts is that a disabled camera was
  // not given the new vehicle.
  EXPECT_NE(Camera("GameCam")->lookAt.Get(), &racer->CurrentVehicle()->transform());
}

}  // namespace

namespace {

// The level cameras as a level scene places them: the template, with the
// level's human racer handed to the manager by an override.
TEST(LevelCamerasContentTest, RaceCamerasBlendAndPunchOnBoosts) {
  engine::Log::Capture log;
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  auto level = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [{"name": "Level", "children": [
      {"id": "racer", "name": "Racer", "components": [{"type": "Player"}],
       "children": [{"name": "Car", "components": [{"type": "Vehicle"}]}]},
      {"template": "templates/LevelCameras.json", "name": "Cameras",
       "overrides": {"CamerasManager": {"_player": {"ref": "racer", "component": "Player"}}}}]}]})"),
                                                  "level.json");
  // Reports each content error on its own, so a broken template shows its causes and not just a
  // failed check further down.
  for (const engine::ContentError& e : level->Check()) ADD_FAILURE() << e.what();
  engine::GameObject* root = eng.Spawn(*level);
  auto* manager = root->GetComponentInChildren<CamerasManager>();
  engine::CameraBrain* brain = manager->Brain();
  ASSERT_NE(brain, nullptr);
  ASSERT_NE(brain->customBlends, nullptr);
  eng.RunFrames(2);
  ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(brain->ActiveVirtualCamera()->gameObject().Name(), "Starting View");

  EventBus::Send(std::make_shared<LevelStarted>("Track01", 0, 0, 0));
  // Two frames are 0.04 s: enough for the brain to pick the new camera, while the blend to it is
  // still under way.
  eng.RunFrames(2);
  EXPECT_EQ(brain->ActiveVirtualCamera()->gameObject().Name(), "Game View");
  EXPECT_TRUE(brain->IsBlending());
  engine::VirtualCamera* game = brain->ActiveVirtualCamera();
  // Read before the boost, as the width that the zoom must leave and come back to.
  const float wide = game->fieldOfView;

  EventBus::Send(std::make_shared<PlayerBoosted>(nullptr, root->GetComponentInChildren<Player>()));
  eng.RunFor(0.3f);
  EXPECT_GT(game->fieldOfView, wide + 5);  // punched in
  // Together with the 0.3 s before, 2.8 s have passed since the boost. The zoom ends after 2 s,
  // and the remaining 0.8 s let the zoom-out finish.
  eng.RunFor(2.5f);
  EXPECT_FALSE(manager->Zoomed());
  EXPECT_NEAR(game->fieldOfView, wide, 0.01f);  // and back

  EventBus::Send(std::make_shared<LevelWon>("Track01", 0, 0, 0));
  eng.RunFrames(2);
  EXPECT_EQ(brain->ActiveVirtualCamera()->gameObject().Name(), "End Level View");
}

}  // namespace

namespace {

TEST_F(CamerasManagerTest, DisablingBringsTheEndCameraHomeAndUnloadingTearsDownInEitherOrder) {
  Find("Cameras")->SetActive(false);
  // While the manager is active the end camera hangs under the racer; switching the object off
  // returns it to its own parent, and switching it on attaches it again.
  EXPECT_EQ(Camera("EndCam")->transform().parent(), &Find("Cameras")->transform());
  Find("Cameras")->SetActive(true);
  EXPECT_EQ(Camera("EndCam")->transform().parent(), &racer->transform());

  // Cameras and racer as separate roots of the level scene, as a level places them.
  Find("Cameras")->transform().SetParent(nullptr);
  racer->transform().SetParent(nullptr);
  // The end camera is the racer's child at this point while its manager lives under another root,
  // so unloading has to cope with two trees that refer to each other.
  eng.UnloadScene(eng.ActiveScene());
  EXPECT_EQ(engine::FindObjectOfType<CamerasManager>(true), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<engine::VirtualCamera>(true), nullptr);
}

TEST_F(CamerasManagerTest, SwitchedOffAndOnItStillHearsEachBoostOnce) {
  Find("Cameras")->SetActive(false);
  Find("Cameras")->SetActive(true);
  manager->SetEnabled(false);
  manager->SetEnabled(true);
  Boost();
  // A subscription left over from before a switch would hear the boost a second time and give 4 s
  // here.
  EXPECT_FLOAT_EQ(manager->ZoomingFor(), 2.0f);
  EXPECT_EQ(FramesUntilZoomOut(), 8);
  EXPECT_EQ(played, (std::vector<std::string>{"CameraZoomIn", "CameraZoomOut"}));
}

// A director switched off leaves the cameras and the zoom alone, whether
// its component or its object is off; one switched off with its object in
// the middle of a zoom ends it, so the next boost zooms afresh.
TEST_F(CamerasManagerTest, SwitchedOffItLeavesTheCamerasAlone) {
  for (const bool wholeObject : {false, true}) {
    SCOPED_TRACE(wholeObject ? "object off" : "component off");
    played.clear();
    // The argument is the state to set, so off(false) switches the manager off and off(true)
    // brings it back.
    auto off = [&](bool on) {
      if (wholeObject) Find("Cameras")->SetActive(on);
      else manager->SetEnabled(on);
    };
    off(false);
    // Taken after switching off, so the comparison covers what the messages do and not what
    // switching off does.
    const std::string live = Live();
    Boost();
    EventBus::Send(std::make_shared<LevelStarted>("Track01", 0, 0, 0));
    EXPECT_EQ(Live(), live);
    EventBus::Send(std::make_shared<LevelFailed>("Track01", 0, 0, 0));
    EXPECT_EQ(Live(), live);
    // Twenty frames are 5 s, longer than a boost's zoom, so a zoom started unseen would have ended
    // and left its states in the list.
    eng.RunFrames(20);
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(manager->Zoomed());
    off(true);
  }

  Boost();
  eng.Frame();
  Find("Cameras")->SetActive(false);
  EXPECT_FALSE(manager->Zoomed());
  Find("Cameras")->SetActive(true);
  Boost();
  // Had the interrupted zoom survived, the second boost would have extended it to 16 frames from
  // the first, with 15 left. Eight shows a new zoom, and the first zoom-out in the list below came
  // from the interruption.
  EXPECT_EQ(FramesUntilZoomOut(), 8);
  EXPECT_EQ(played, (std::vector<std::string>{"CameraZoomIn", "CameraZoomOut", "CameraZoomIn", "CameraZoomOut"}));
}

TEST_F(CamerasManagerTest, TheManagerGoingFirstLeavesTheEndCameraWithThePlayer) {
  eng.Destroy(Find("Cameras"));
  // Destroy takes effect when the queue is flushed, so the checks have to wait for this call.
  eng.FlushDestruction();
  ASSERT_NE(Camera("EndCam"), nullptr);
  // Unlike switching the manager off, destroying it does not bring the end camera home. The camera
  // then belongs to the racer and goes when the racer goes.
  EXPECT_EQ(Camera("EndCam")->transform().parent(), &racer->transform());
  eng.Destroy(&racer->gameObject());
  eng.FlushDestruction();
  EXPECT_EQ(engine::FindObjectOfType<engine::VirtualCamera>(true), nullptr);
}

}  // namespace
