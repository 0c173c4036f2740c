/*
 * Drives a camera brain frame by frame and reads back what it shows: which virtual camera is live,
 * and the position and lens it arrives at. The tests place cameras, switch them on or off, step
 * the engine and then look, since a change takes effect in the next frame. Time is a fixed 0.02 s
 * a frame, so a blend's progress is a count of frames and the expected positions can be worked out
 * by hand. The fixture's default blend is a cut; a test about blending sets its own first.
 */
#include "CameraFixture.h"

#include "engine/core/Template.h"

using cameratest::CameraFixture;
using engine::BlendStyle;
using engine::Json;
using engine::VirtualCamera;

namespace {

using CameraBrainTest = CameraFixture;

// Blends are cuts here, so one frame is enough to compare positions exactly. Off has the highest
// priority, 30, but its object is inactive, so High with 20 is shown.
TEST_F(CameraBrainTest, ShowsTheHighestPriorityActiveCameraNewestWinningTies) {
  VirtualCamera* low = Shot("Low", 10, {0, 0, 0}, 70);
  VirtualCamera* high = Shot("High", 20, {10, 0, 0}, 40);
  Shot("Off", 30, {20, 0, 0}, 30, /*active=*/false);
  eng.Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera(), high);
  EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
  EXPECT_TRUE(high->IsLive());
  EXPECT_FALSE(low->IsLive());

  // Same priority as High but created later, so it wins until Prioritize moves High ahead of it
  // among equals.
  VirtualCamera* tie = Shot("Tie", 20, {5, 0, 0});
  eng.Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera(), tie);
  high->Prioritize();
  eng.Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera(), high);

  high->SetEnabled(false);  // the component flag counts as much as the object's
  eng.Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera(), tie);

  brain->SetOverride(low);
  eng.Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  low->gameObject().SetActive(false);  // an override that is off gives way
  eng.Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera(), tie);
}

TEST_F(CameraBrainTest, BlendsOverTheDurationInEachStyle) {
  // At t = 0.25 the weights are t for Linear, 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625 for
  // EaseInOut, t² = 0.0625 for EaseIn and 1 - (1 - t)² = 1 - 0.5625 = 0.4375 for EaseOut.
  struct Case {
    BlendStyle style;
    float atQuarter;  // weight of the incoming camera a quarter of the way through
  } cases[] = {{BlendStyle::Linear, 0.25f},   {BlendStyle::EaseInOut, 0.15625f}, {BlendStyle::EaseIn, 0.0625f},
               {BlendStyle::EaseOut, 0.4375f}, {BlendStyle::Cut, 1.0f}};
  for (auto& c : cases) {
    SCOPED_TRACE(int(c.style));
    engine::Engine e;
    e.SetFixedFrameTime(0.02f);
    auto* brainObject = e.CreateObject("Brain");
    auto* b = brainObject->AddComponent<engine::CameraBrain>();
    b->defaultBlend = {c.style, 1.0f};
    auto* from = e.CreateObject("From")->AddComponent<VirtualCamera>();
    from->fieldOfView = 60;
    auto* toObject = e.CreateObject("To");
    toObject->transform().SetPosition({100, 0, 0});
    auto* to = toObject->AddComponent<VirtualCamera>();
    to->priority = 20;
    to->fieldOfView = 40;
    toObject->SetActive(false);
    e.Frame();

    // Listening starts after the frame that made From live, so only the switch to To is recorded.
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> changes;
    b->OnLiveCameraChanged.Add([&](VirtualCamera* in, VirtualCamera* out) { changes.push_back({in, out}); });
    toObject->SetActive(true);
    e.RunFrames(12);
    e.Frame();  // 13 frames of 0.02 s: the switch frame counts, so this is 0.26 s
    float w = c.style == BlendStyle::Cut ? 1.0f : engine::CameraBlend{c.style, 1.0f}.Weight(0.26f);
    EXPECT_NEAR(brainObject->transform().position().x, 100 * w, 1e-3f);
    EXPECT_NEAR((engine::CameraBlend{c.style, 1.0f}.Weight(0.25f)), c.atQuarter, 1e-6f);
    EXPECT_NEAR(b->fieldOfView(), 60 - 20 * w, 1e-3f);
    EXPECT_EQ(b->IsBlending(), c.style != BlendStyle::Cut);
    e.RunFrames(12);  // 0.5 s
    // Of the styles that take time, only these two are symmetric about the middle: at half time
    // EaseIn has 0.25 and EaseOut 0.75.
    if (c.style == BlendStyle::Linear || c.style == BlendStyle::EaseInOut) {
      EXPECT_NEAR(brainObject->transform().position().x, 50.0f, 1e-3f);  // halfway at half time
    }
    // These 25 frames make 50 since the switch, a full second, which ends the blend.
    e.RunFrames(25);
    EXPECT_NEAR(brainObject->transform().position().x, 100.0f, 1e-4f);
    EXPECT_FALSE(b->IsBlending());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(to, from));
  }
}

TEST_F(CameraBrainTest, CustomBlendsByPairThenWildcardThenDefault) {
  engine::ReadContext rc;
  rc.field = "customBlends";
  engine::FieldCodec<std::shared_ptr<const engine::CameraBlendSettings>>::Read(brain->customBlends, Json::parse(R"(
      {"blends": [{"from": "Start", "to": "Game", "style": "Cut"},
                  {"from": "*", "to": "End", "style": "Linear", "duration": 0.5}]})"), rc);
  brain->defaultBlend = {BlendStyle::Linear, 2.0f};
  VirtualCamera* start = Shot("Start", 10, {0, 0, 0});
  VirtualCamera* game = Shot("Game", 20, {10, 0, 0}, 60, false);
  VirtualCamera* end = Shot("End", 30, {30, 0, 0}, 60, false);
  eng.Frame();
  EXPECT_EQ(Position(), glm::vec3(0, 0, 0));  // the first camera cuts in

  // Start to Game has an entry of its own, a cut, so the new position shows in one frame in spite
  // of the two-second default.
  game->gameObject().SetActive(true);
  eng.Frame();
  EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
  EXPECT_FALSE(brain->IsBlending());

  end->gameObject().SetActive(true);
  eng.RunFrames(13);  // 0.26 s of 0.5
  // Game to End matches the wildcard: 0.26 / 0.5 = 0.52 of the way from 10 to 30, so x is 20.4.
  EXPECT_NEAR(Position().x, 10 + 20 * 0.52f, 1e-3f);

  // 33 frames in all, 0.66 s, finish the 0.5 s blend, so the next one starts at exactly 30.
  eng.RunFrames(20);
  end->gameObject().SetActive(false);  // End -> Game: no custom pair, the default 2 s
  eng.RunFrames(50);
  EXPECT_NEAR(Position().x, 30 - 20 * 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(brain->ActiveBlend().duration, 2.0f);
  EXPECT_EQ(brain->BlendingFrom(), end);
  (void)start;
}

TEST_F(CameraBrainTest, LosingTheLiveCameraFallsBackAndInterruptionsDoNotJump) {
  brain->defaultBlend = {BlendStyle::Linear, 1.0f};
  VirtualCamera* base = Shot("Base", 10, {0, 0, 0});
  VirtualCamera* top = Shot("Top", 20, {10, 0, 0});
  eng.Frame();
  ASSERT_EQ(brain->ActiveVirtualCamera(), top);

  top->gameObject().SetActive(false);
  eng.RunFrames(25);
  EXPECT_EQ(brain->ActiveVirtualCamera(), base);
  EXPECT_NEAR(Position().x, 5.0f, 1e-3f);  // from where the switched-off camera was left

  // Halfway back, a third camera takes over: the new blend starts from the picture.
  VirtualCamera* side = Shot("Side", 30, {5, 0, 40});
  eng.Frame();
  // Side shares the picture's x of 5, so x must not move; a blend that started from Base would
  // show 0.1. z has gone 0.02 of the way, to 0.8.
  EXPECT_NEAR(Position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(Position().z, 40 * 0.02f, 1e-3f);
  // The blend starts from a held picture, not a camera, so there is none to name.
  EXPECT_EQ(brain->BlendingFrom(), nullptr);

  // Destroying the live camera falls back too, blending from the last picture.
  eng.RunFrames(60);
  eng.Destroy(&side->gameObject());
  eng.Frame();  // destroyed at the end of this frame
  // First frame of the fallback: the weight is 0.02, so z is 40 * 0.98 = 39.2.
  eng.Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera(), base);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(Position().z, 40 * 0.98f, 1e-3f);

  // With nothing live the picture stays, and the next camera cuts in.
  base->gameObject().SetActive(false);
  eng.RunFrames(3);
  EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
  glm::vec3 held = Position();
  eng.Frame();
  EXPECT_EQ(Position(), held);
  // The 1 s default does not apply: with no live camera there is nothing to blend from.
  top->gameObject().SetActive(true);
  eng.Frame();
  EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
}

TEST_F(CameraBrainTest, CamerasAndBlendsComeFromContent) {
  auto tmpl = engine::ObjectTemplate::FromJson(Json::parse(R"({"objects": [{"name": "Level", "children": [
      {"id": "car", "name": "Car", "position": [0, 0, 50]},
      {"name": "Chase", "components": [{"type": "VirtualCamera", "priority": 15,
        "follow": {"ref": "car"}, "lookAt": "car", "followSpace": "TargetHeading",
        "followOffset": [0, 2, -6], "followDamping": [0, 0.2, 0.4], "aimDamping": 0.1, "fieldOfView": 52}]},
      {"name": "Rig", "components": [{"type": "CameraBrain",
        "defaultBlend": {"style": "EaseIn", "duration": 0.3},
        "customBlends": {"blends": [{"from": "*", "to": "Chase", "style": "Cut"}]}}]}]}]})"),
                                               "level.json");
  eng.Spawn(*tmpl);
  auto* chase = eng.FindObjectByName("Chase")->GetComponent<VirtualCamera>();
  auto* rig = eng.FindObjectByName("Rig")->GetComponent<engine::CameraBrain>();
  ASSERT_TRUE(chase && rig);
  EXPECT_EQ(chase->priority, 15);
  EXPECT_EQ(chase->follow.Get(), &eng.FindObjectByName("Car")->transform());
  EXPECT_EQ(chase->followSpace, engine::FollowSpace::TargetHeading);
  EXPECT_EQ(rig->defaultBlend, (engine::CameraBlend{BlendStyle::EaseIn, 0.3f}));
  ASSERT_TRUE(rig->customBlends);
  // No entry names Start, so the wildcard answers for it.
  EXPECT_EQ(rig->customBlends->Find("Start", "Chase")->style, BlendStyle::Cut);

  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"type": "VirtualCamera", "followSpace": "Orbit"})", "field 'followSpace': unknown value 'Orbit'"},
      {R"({"type": "CameraBrain", "defaultBlend": {"style": "Linear", "duration": -1}})",
       "field 'defaultBlend.duration': a blend lasts zero or more seconds"},
      {R"({"type": "CameraBrain", "customBlends": {"blends": [{"to": "A"}]}})", "field 'customBlends.blends[0].from'"},
      {R"({"type": "TargetGroup", "members": [{"target": null, "wieght": 2}]})", "field 'members[0].wieght'"},
  };
  for (auto& c : cases) {
    Json file = {{"objects", Json::array({{{"name", "X"}, {"components", Json::array({Json::parse(c.json)})}}})}};
    try {
      auto bad = engine::ObjectTemplate::FromJson(file, "bad.json");
      auto errors = bad->Check();
      // Content can be refused at three points: FromJson may throw, Check may return errors, and
      // Spawn, tried only when Check found none, may throw. If Spawn accepts it too, errors is
      // still empty and the assertion below fails.
      if (errors.empty()) eng.Spawn(*bad);
      ASSERT_FALSE(errors.empty()) << "accepted " << c.json;
      EXPECT_NE(std::string(errors[0].what()).find(c.message), std::string::npos) << errors[0].what();
    } catch (const engine::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
