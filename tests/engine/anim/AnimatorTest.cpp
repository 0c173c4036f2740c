/*
 * Drives an Animator frame by frame on a small rig and checks which state it is in and what its
 * tracks write into component fields. The fixture parses one zoom controller from JSON, and the
 * tests steer it with triggers, a float parameter, Play and CrossFade. The frame time is fixed at
 * 0.02 s, so frame counts translate directly into positions on the curves. The last test only
 * parses faulty controllers and checks the field paths in the errors.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using engine::Animator;
using engine::Json;

namespace {

// A stand-in for a lens: one float field and one vector field, registered.
class TestLens : public engine::Component {
 public:
  float fieldOfView = 60;
  glm::vec3 shift{0.0f};
  // Tracks address fields by the names given here, as in "TestLens.shift.z"; renaming one breaks
  // the controllers below.
  static void Describe(engine::TypeBuilder<TestLens>& t) {
    t.Field("fieldOfView", &TestLens::fieldOfView).Field("shift", &TestLens::shift);
  }
};
RACER_REGISTER_COMPONENT(TestLens);

// ZoomIn and ZoomOut give no duration, so they last until their final key, 0.2 s and 0.4 s, and
// then move to "next". A track without a target animates the animator's own object, here the scale
// of Rig. A "from" of "*" matches whichever state is current.
const char* kZoomController = R"({
  "defaultState": "Idle",
  "states": [
    {"name": "Idle"},
    {"name": "ZoomIn", "next": "Zoomed",
     "tracks": [{"target": "Cam", "property": "TestLens.fieldOfView", "curve": [[0, 60], [0.2, 50]]}]},
    {"name": "Zoomed", "tracks": [{"target": "Cam", "property": "TestLens.fieldOfView", "curve": [[0, 50]]}]},
    {"name": "ZoomOut", "next": "Idle",
     "tracks": [{"target": "Cam", "property": "TestLens.fieldOfView", "curve": [[0, 50], [0.4, 60]]},
                {"property": "Transform.localScale.y", "curve": [[0, 2], [0.4, 1]]}]},
    {"name": "Pulse", "loop": true, "duration": 0.1,
     "tracks": [{"target": "Cam", "property": "TestLens.shift.z", "curve": [[0, 0], [0.1, 1]]}]}
  ],
  "parameters": [{"name": "Speed", "type": "Float"}],
  "transitions": [
    {"from": "Idle", "to": "ZoomIn", "trigger": "Zoom"},
    {"from": "Zoomed", "to": "ZoomOut", "trigger": "Release"},
    {"from": "*", "to": "Pulse", "when": [{"parameter": "Speed", "greater": 30}]},
    {"from": "Pulse", "to": "Idle", "when": [{"parameter": "Speed", "less": 30}], "fade": 0.1}
  ]})";

// Error paths start with the field name set here, so the messages expected further down begin with
// 'controller'.
std::shared_ptr<const engine::AnimatorController> Parse(const std::string& json) {
  engine::ReadContext c;
  c.file = "rig.json";
  c.field = "controller";
  std::shared_ptr<const engine::AnimatorController> ctl;
  engine::FieldCodec<std::shared_ptr<const engine::AnimatorController>>::Read(ctl, Json::parse(json), c);
  return ctl;
}

struct AnimatorTest : ::testing::Test {
  AnimatorTest() {
    // At 0.02 s a frame, ZoomIn takes 10 frames and ZoomOut 20; the frame counts in the tests
    // depend on this value.
    eng.SetFixedFrameTime(0.02f);
    rig = eng.CreateObject("Rig");
    // Cam has to sit below Rig, because a plain target name is looked up among the children of the
    // animator's object.
    lens = eng.CreateObject("Cam", &rig->transform())->AddComponent<TestLens>();
    anim = rig->AddComponent<Animator>();
    anim->controller = Parse(kZoomController);
  }
  engine::Engine eng;
  engine::GameObject* rig;
  TestLens* lens;
  Animator* anim;
};

TEST_F(AnimatorTest, TriggerStartsTheZoomWhichRunsOverTimeAndChainsAtItsEnd) {
  std::vector<std::string> changes;
  // Added before the first frame so that entering the default state is recorded too, with an empty
  // name for the state left.
  anim->OnStateChanged.Add([&](const std::string& from, const std::string& to) { changes.push_back(from + ">" + to); });
  eng.Frame();
  EXPECT_EQ(anim->CurrentState(), "Idle");
  eng.RunFrames(3);
  EXPECT_EQ(anim->CurrentState(), "Idle");  // nothing fires without its trigger

  anim->SetTrigger("Zoom");
  // The frame that takes the transition shows the new state at time 0, so the field is still 60;
  // the curve advances from the next frame on.
  eng.Frame();
  EXPECT_EQ(anim->CurrentState(), "ZoomIn");
  EXPECT_FALSE(anim->GetBool("Zoom"));  // consumed by the transition
  EXPECT_FLOAT_EQ(lens->fieldOfView, 60.0f);
  eng.RunFrames(5);
  EXPECT_NEAR(lens->fieldOfView, 55.0f, 1e-3f);  // halfway through 0.2 s
  eng.RunFrames(5);
  EXPECT_NEAR(lens->fieldOfView, 50.0f, 1e-3f);
  // Ten frames reach the final key while ZoomIn is still current; one more is needed to move on to
  // Zoomed.
  eng.Frame();
  EXPECT_EQ(anim->CurrentState(), "Zoomed");

  anim->SetTrigger("Release");
  eng.RunFrames(11);  // enter, then 10 of the 20 frames
  EXPECT_EQ(anim->CurrentState(), "ZoomOut");
  EXPECT_NEAR(lens->fieldOfView, 55.0f, 1e-3f);
  EXPECT_NEAR(rig->transform().localScale().y, 1.5f, 1e-3f);
  // Ten frames finish the curve and the eleventh moves to Idle, which has no tracks, so the field
  // keeps its last value of 60.
  eng.RunFrames(11);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  EXPECT_NEAR(lens->fieldOfView, 60.0f, 1e-3f);
  EXPECT_EQ(changes, (std::vector<std::string>{">Idle", "Idle>ZoomIn", "ZoomIn>Zoomed", "Zoomed>ZoomOut", "ZoomOut>Idle"}));
}

TEST_F(AnimatorTest, PlayByNamePosesAtOnceAndUnknownNamesOnlyWarn) {
  eng.Frame();
  anim->Play("ZoomOut");
  EXPECT_EQ(anim->CurrentState(), "ZoomOut");
  EXPECT_FLOAT_EQ(lens->fieldOfView, 50.0f);  // no frame needed
  // The second argument is a fraction of the state's length: 0.5 of 0.4 s is 0.2 s, halfway from
  // 50 to 60.
  anim->Play("ZoomOut", 0.5f);
  EXPECT_NEAR(lens->fieldOfView, 55.0f, 1e-3f);

  // Capturing starts before the wrong names are used; both calls must log a warning and leave the
  // current state as it was.
  engine::Log::Capture cap;
  anim->Play("CameraZoomIn");
  anim->SetTrigger("Zoomm");
  EXPECT_EQ(anim->CurrentState(), "ZoomOut");
  EXPECT_TRUE(cap.ContainsText("Play(\"CameraZoomIn\")"));
  EXPECT_TRUE(cap.ContainsText("SetTrigger(\"Zoomm\")"));

  // A trigger set and reset before a frame fires nothing.
  anim->Play("Idle");
  anim->SetTrigger("Zoom");
  anim->ResetTrigger("Zoom");
  eng.Frame();
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST_F(AnimatorTest, FloatConditionsLoopingStatesAndFades) {
  eng.Frame();
  // 40 is greater than 30, so the "*" transition fires from Idle without a trigger.
  anim->SetFloat("Speed", 40);
  eng.Frame();
  EXPECT_EQ(anim->CurrentState(), "Pulse");
  eng.RunFrames(7);  // 0.14 s into a 0.1 s loop
  // 0.14 s wraps to 0.04 s, which is 0.4 of the way along a curve from 0 to 1 over 0.1 s.
  EXPECT_NEAR(lens->shift.z, 0.4f, 1e-3f);
  eng.Frame();  // Any-state transitions do not re-enter the state they lead to
  EXPECT_EQ(anim->CurrentState(), "Pulse");

  // With Speed still at 40 the "*" transition would pull the animator back into Pulse during the
  // frames below.
  anim->SetFloat("Speed", 0);
  anim->Play("ZoomOut", 0.0f);  // fov 50
  anim->Play("Zoomed");
  anim->CrossFade("ZoomIn", 0.1f);  // from 50 toward a curve that starts at 60
  eng.RunFrames(2);  // 0.04 s: 40 % of the way from 50 to the curve's 58
  // After 0.04 s ZoomIn's own curve is at 60 - 10 * 0.2 = 58, so the blend gives 53.2. The fade
  // lasts 0.1 s and is therefore still running.
  EXPECT_NEAR(lens->fieldOfView, 50.0f + 0.4f * (58.0f - 50.0f), 0.05f);
  EXPECT_TRUE(anim->IsFading());
}

TEST_F(AnimatorTest, TracksThatFindNothingWarnOnceAndAnimateTheRest) {
  // Three tracks fail in different ways, by missing object, missing field and wrong field type,
  // and two must still work. The leading slash looks the target up from the top of the scene,
  // since Elsewhere is not below Rig. Without a "defaultState" the only state, A, is the one that
  // plays.
  anim->controller = Parse(R"({"states": [{"name": "A", "tracks": [
      {"target": "Nowhere", "property": "TestLens.fieldOfView", "curve": [[0, 1]]},
      {"target": "Cam", "property": "TestLens.missing", "curve": [[0, 1]]},
      {"target": "Cam", "property": "TestLens.shift", "curve": [[0, 1]]},
      {"target": "Cam", "property": "TestLens.fieldOfView", "curve": [[0, 33]]},
      {"target": "/Elsewhere/Lens", "property": "TestLens.fieldOfView", "curve": [[0, 44]]}]}]})");
  engine::GameObject* elsewhere = eng.CreateObject("Elsewhere");
  auto* far = eng.CreateObject("Lens", &elsewhere->transform())->AddComponent<TestLens>();
  elsewhere->SetActive(false);  // switched off, yet still animated
  engine::Log::Capture cap;
  eng.RunFrames(3);
  EXPECT_FLOAT_EQ(lens->fieldOfView, 33.0f);
  EXPECT_FLOAT_EQ(far->fieldOfView, 44.0f);
  EXPECT_TRUE(cap.ContainsText("no child 'Nowhere'"));
  EXPECT_TRUE(cap.ContainsText("TestLens has no field 'missing'"));
  EXPECT_TRUE(cap.ContainsText("'TestLens.shift' is a vector3 field, not a float"));
  // Three frames with three faulty tracks would log nine lines if the warnings came every frame.
  EXPECT_EQ(cap.Lines().size(), 3u);
}

TEST(AnimatorContent, BadControllersNameTheField) {
  // Each message is a fragment of the expected error, mostly the path to the faulty field. A curve
  // given as a bare list is still reported under "curve.keys", and the last case is a JSON string,
  // which is read as the path of a controller asset.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "trigger": "Go"}]})",
       "field 'controller.transitions[0].to': no state named 'B'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "when": [{"parameter": "Fast", "is": true}]}]})",
       "field 'controller.transitions[0].when[0].parameter': no parameter named 'Fast'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "fire every frame"},
      {R"({"states": [{"name": "A", "tracks": [{"property": "fieldOfView", "curve": [[0, 1]]}]}]})",
       "field 'controller.states[0].tracks[0].property'"},
      {R"({"states": [{"name": "A", "tracks": [{"property": "L.fov", "curve": [[0, "x"]]}]}]})",
       "field 'controller.states[0].tracks[0].curve.keys[0]'"},
      {R"({"states": [{"name": "A", "next": "Z"}]})", "field 'controller.states[0].next'"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "state 'A' is declared twice"},
      {R"({"parameters": [{"name": "P", "type": "Int"}]})", "field 'controller.parameters[0].type': unknown value 'Int'"},
      {R"({"stats": []})", "field 'controller.stats': unknown key"},
      {R"("anim/missing.json")", "field 'controller': controller asset 'anim/missing.json'"},
  };
  for (auto& c : cases) {
    try {
      Parse(c.json);
      // Reached only if Parse returns, so a faulty controller that is accepted counts as a
      // failure.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const engine::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
