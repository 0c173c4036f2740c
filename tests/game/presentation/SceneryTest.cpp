#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiImage.h"
#include "game/presentation/HideObjects.h"
#include "game/presentation/ObjectMove.h"
#include "game/presentation/ObjectRotate.h"
#include "game/presentation/ObjectSway.h"
#include "game/presentation/RotateSprite.h"
#include "game/presentation/TrackCreator.h"
#include "game/presentation/TrackPartSize.h"
#include "game/presentation/TrialScript.h"
#include "game/presentation/TriggerToSetActive.h"
#include "game/presentation/WaypointPatrol.h"
#include "support/RequireGl.h"

namespace {

using engine::Json;

struct SceneryTest : ::testing::Test {
  SceneryTest() { eng.SetFixedFrameTime(0.1f); }
  ~SceneryTest() override { engine::Input::Reset(); }

  // Decoration moves where a player could see it: a picture drawn
  // offscreen from a camera at the origin, looking along +z. False without GL.
  bool Watching() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!eng.Subsystem<engine::RenderSystem>().Open({.width = 180, .height = 320, .vsync = false, .offscreen = true}))
      return false;
    camera = eng.CreateObject("Camera")->AddComponent<engine::Camera>();
    return true;
  }

  // One object with one component, built from content fields; its children,
  // if any, from `children` (name, position).
  engine::GameObject* Build(const std::string& type, Json fields, glm::vec3 at = glm::vec3(0.0f),
                            std::vector<std::pair<std::string, glm::vec3>> children = {}) {
    engine::ObjectTemplate t;
    t.path = "test " + type;
    engine::ObjectDesc& root = t.Root(type);
    root.At(at).With(type, fields);
    for (auto& [name, p] : children) root.Child(name).At(p);
    return eng.Spawn(t);
  }
  // Sets a reference field as content does, through the component's description.
  static void Wire(engine::Component* c, const char* field, engine::GameObject* target) {
    // The lookup ignores the id it is given and answers with `target`, so the id passed to read is
    // arbitrary. `field` must be a name that the component's type describes.
    engine::ReadContext ctx;
    ctx.findObject = [target](const std::string&) { return target; };
    c->Type()->FindField(field)->read(*c, Json("target"), ctx);
    ctx.RunFixups();
  }
  // Frames until the game time reaches `seconds` (the first frame is at 0.1).
  void Until(double seconds) {
    while (engine::Time::GameTime() < seconds - 1e-4) eng.Frame();
  }

  engine::Engine eng;
  engine::Camera* camera = nullptr;
};

#define WATCHING() \
  if (!Watching()) RACER_SKIP_WITHOUT_GL("no GL context")

// A straight ramp 0 -> 1 over 0..1: ping-pong reads it as a triangle wave.
const Json kRamp = {{"keys", {{0, 0, 1, 1}, {1, 1, 1, 1}}}};

TEST_F(SceneryTest, MoveFollowsItsCurvesAtTheirPhase) {
  WATCHING();
  engine::GameObject* o = Build("ObjectMove", {{"moveCurveX", kRamp}, {"amplifyX", 2}, {"timeZ", 2},
                                               {"moveCurveZ", {{"keys", {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}}}}}},
                                {1, 5, 0});
  struct Case {
    double t;
    float x, z;
  };
  // x: 2 * ramp(fmod(t, 2)); z: the three-key curve (keys at 0, 1, 2) read
  // over 0..3 at t / 2, ping-ponging back from 2.
  for (Case c : {Case{0.5, 1.0f, 0.25f}, Case{1.0, 2.0f, 0.5f}, Case{1.5, 1.0f, 0.75f}, Case{2.5, 1.0f, 1.25f},
                 Case{5.0, 2.0f, 1.5f}, Case{6.5, 1.0f, 0.25f}}) {
    Until(c.t);
    glm::vec3 p = o->transform().localPosition();
    EXPECT_NEAR(p.x, 1 + c.x, 1e-3) << "t = " << c.t;
    EXPECT_NEAR(p.y, 5, 1e-6) << "flat by default";
    EXPECT_NEAR(p.z, c.z, 1e-3) << "t = " << c.t;
  }
  auto* move = o->GetComponent<ObjectMove>();
  move->doMove = false;
  Until(7.0);
  EXPECT_NEAR(o->transform().localPosition().x, 1 + 1.0f, 1e-3) << "held where it was";
  move->doMove = true;
  eng.Frame();  // 7.1: snaps to the curve for the time now
  EXPECT_NEAR(o->transform().localPosition().x, 1 + 2 * 0.9f, 1e-3);
}

TEST_F(SceneryTest, AZeroTimeDivisorIsAContentError) {
  engine::ObjectTemplate t;
  t.path = "scenes/Bad.scene.json";
  t.Root("Sign").With("ObjectMove", {{"timeY", 0}});
  // Check collects the errors and returns them without an object being spawned, naming the field
  // and the object path to correct.
  std::vector<engine::ContentError> errors = t.Check();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Field(), "timeY");
  EXPECT_EQ(errors[0].ObjectPath(), "Sign");
}

TEST_F(SceneryTest, SwaySetsTheRotationAndRotateTurnsAboutOwnAxes) {
  WATCHING();
  engine::GameObject* tree = Build("ObjectSway", {{"swayCurveZ", kRamp}, {"swayIntensity", {1, 1, 10}}});
  tree->transform().SetLocalRotation(engine::EulerDegrees({0, 90, 0}));
  engine::GameObject* sails = Build("ObjectRotate", {{"axisRotation", {0, 0, 90}}, {"speedModifier", 2}});
  Until(0.5);
  EXPECT_NEAR(engine::ToEulerDegrees(tree->transform().localRotation()).z, 5.0f, 1e-2);
  EXPECT_NEAR(engine::ToEulerDegrees(tree->transform().localRotation()).y, 0.0f, 1e-2) << "set, not added";
  // Five frames of 0.1 s at (q.z + 90) * 2 degrees per second: a little
  // over 90 degrees, as the quaternion's z grows on the way.
  float turned = engine::ToEulerDegrees(sails->transform().localRotation()).z;
  EXPECT_GT(turned, 90.0f);
  EXPECT_LT(turned, 92.0f);
  engine::Time::SetTimeScale(0);
  eng.Frame();
  EXPECT_FLOAT_EQ(engine::ToEulerDegrees(sails->transform().localRotation()).z, turned) << "scaled frame time";
  engine::Time::SetTimeScale(1);
}

// What moves only for the looks of it moves where it can be seen: in the
// camera's view short of the fog's end, or near the camera; what carries a
// collider moves anyway, as races touch it.
TEST_F(SceneryTest, DecorationOutOfSightWaitsAndShowsItsPoseOnceSeen) {
  const glm::quat still(1, 0, 0, 0);
  const Json sway = {{"swayCurveZ", kRamp}, {"swayIntensity", {1, 1, 10}}};
  engine::GameObject* ahead = Build("ObjectSway", sway, {0, 0, 100});
  engine::GameObject* behind = Build("ObjectSway", sway, {0, 0, -120});
  engine::GameObject* fogged = Build("ObjectSway", sway, {0, 0, 400});  // past the default fog's end (220)
  engine::GameObject* sails = Build("ObjectRotate", {{"axisRotation", {0, 0, 90}}}, {0, 0, -120});
  engine::GameObject* solid = Build("ObjectRotate", {{"axisRotation", {0, 0, 90}}}, {0, 0, -120}, {{"Blade", {0, 2, 0}}});
  solid->transform().children()[0]->gameObject().AddComponent<engine::BoxCollider>();

  eng.Frame();
  EXPECT_EQ(ahead->transform().localRotation(), still) << "no picture drawn: nothing is seen";
  EXPECT_NE(solid->transform().localRotation(), still) << "a collider turns unseen";
  WATCHING();
  Until(0.5);
  EXPECT_NEAR(engine::ToEulerDegrees(ahead->transform().localRotation()).z, 5.0f, 1e-2);
  for (engine::GameObject* o : {behind, fogged, sails})
    EXPECT_EQ(o->transform().localRotation(), still) << o->transform().position().z;

  // The camera turns round: the tree behind shows the sway of the time now,
  // the sails turn on from where they stood.
  camera->transform().SetRotation(engine::EulerDegrees({0, 180, 0}));
  eng.Frame();
  EXPECT_NEAR(engine::ToEulerDegrees(behind->transform().localRotation()).z, 6.0f, 1e-2) << "the sway at 0.6 s";
  EXPECT_NEAR(engine::ToEulerDegrees(ahead->transform().localRotation()).z, 5.0f, 1e-2) << "now behind: held";
  EXPECT_NE(sails->transform().localRotation(), still);
  EXPECT_LT(engine::ToEulerDegrees(sails->transform().localRotation()).z, 10.0f);
}

TEST_F(SceneryTest, RotateSpriteTurnsItsImageAStepPerFrame) {
  engine::GameObject* o = eng.CreateObject("Rays");
  auto* image = o->AddComponent<engine::UiImage>();
  o->AddComponent<RotateSprite>();
  eng.SetFixedFrameTime(1.0f / 60.0f);
  eng.RunFrames(60);
  // Sixty frames turn the image by -30 degrees, or -0.5 a frame. The four longer frames below add
  // -2. Both runs last one second, so a turn based on time would have added another -30.
  EXPECT_NEAR(image->rotation, -30.0f, 1e-3);
  eng.SetFixedFrameTime(0.25f);
  eng.RunFrames(4);
  EXPECT_NEAR(image->rotation, -32.0f, 1e-3) << "per frame, whatever the frame time";
}

TEST_F(SceneryTest, PatrolHeadsForEachWaypointInWorldSpaceAndStartsOver) {
  // The waypoints hang under a parent moved 100 along z; the agent is the
  // patrol's own object at the top level. A path as drawn: (0,0,100), (4,0,100).
  engine::GameObject* path = eng.CreateObject("Path");
  path->transform().SetPosition({0, 0, 100});
  eng.CreateObject("A", &path->transform())->transform().SetLocalPosition({0, 0, 0});
  eng.CreateObject("B", &path->transform())->transform().SetLocalPosition({4, 0, 0});
  engine::ObjectTemplate t;
  // A delay of 0.45 ends between the frames at 0.4 and 0.5, so rounding in the summed time cannot
  // shift its end to another frame.
  t.Root("Cart").At({0, 0, 90}).With("WaypointPatrol", {{"speed", 10}, {"startDelay", 0.45}, {"restartPosition", true}});
  engine::GameObject* cart = eng.Spawn(t);
  auto* patrol = cart->GetComponent<WaypointPatrol>();
  Wire(patrol, "pathWaypoints", path);
  Until(0.3);
  EXPECT_FALSE(patrol->FollowsPath());
  EXPECT_EQ(cart->transform().position(), glm::vec3(0, 0, 90)) << "waiting out the start delay";
  Until(0.6);
  ASSERT_TRUE(patrol->FollowsPath());
  // A unit a frame: A counts as reached once it is within a step, short of it.
  Until(1.5);
  EXPECT_LE(glm::distance(cart->transform().position(), glm::vec3(0, 0, 100)), 1.0f + 1e-4f);
  EXPECT_EQ(cart->transform().position().x, 0.0f);
  // From (0, 0, 99), one step short of A, the way to B is about 4.12 units long. Four steps of one
  // unit bring x to about 3.88.
  Until(1.9);
  EXPECT_GT(cart->transform().position().x, 3.0f) << "on to B";
  EXPECT_GT(cart->transform().forward().x, 0.5f) << "turning to face the way it goes";
  Until(2.1);
  EXPECT_EQ(cart->transform().position(), glm::vec3(0, 0, 90)) << "past the last one: back to the start";
  EXPECT_EQ(patrol->PathNodeIndex(), 0);
  // One step on from the start after one frame. A repeated delay of 0.45 s would have kept the
  // cart at z = 90 for several frames.
  Until(2.2);
  EXPECT_EQ(cart->transform().position(), glm::vec3(0, 0, 91)) << "and round again, with no new delay";
}

TEST_F(SceneryTest, PatrolReachesANearWaypointWithoutMovingAndAnEmptyPathEndsAtOnce) {
  // The path object is a child of the patrol itself, and its one waypoint lies 0.05 away. That is
  // less than the step of 5/60, about 0.083, so the waypoint counts as reached at once.
  engine::GameObject* near = Build("WaypointPatrol", {{"speed", 5}}, {0, 0, 0}, {{"Waypoints", {0, 0, 0}}});
  engine::GameObject* wp = &near->transform().GetChild(0)->gameObject();
  eng.CreateObject("W", &wp->transform())->transform().SetLocalPosition({0.05f, 0, 0});
  auto* patrol = near->GetComponent<WaypointPatrol>();
  Wire(patrol, "pathWaypoints", wp);
  eng.SetFixedFrameTime(1.0f / 60.0f);
  eng.RunFrames(2);  // the delay of 0 ends with the first frame
  ASSERT_TRUE(patrol->FollowsPath());
  eng.Frame();
  EXPECT_EQ(near->transform().position(), glm::vec3(0.0f)) << "0.05 <= 5/60: reached, not moved onto";
  EXPECT_EQ(patrol->TargetWaypoint(), nullptr);

  // No path is wired and destroyAtGoal is set, so the object removes itself. The handle lets the
  // test ask whether it is alive after that.
  engine::Ref<engine::GameObject> lonely = Build("WaypointPatrol", {{"destroyAtGoal", true}});
  eng.Frame();  // its first frame ends the delay of 0
  EXPECT_TRUE(lonely.Alive());
  eng.Frame();
  EXPECT_FALSE(lonely.Alive()) << "no path: the goal on its first frame after the delay";
}

TEST_F(SceneryTest, PatrolTurnsWithANormalisedStraightBlend) {
  // Facing +z, a waypoint far off along +x: a quarter turn to make, a
  // quarter of the way a frame (0.05 s x rotationSpeed 5).
  engine::GameObject* cart = Build("WaypointPatrol", {{"speed", 0.01}, {"rotationSpeed", 5}});
  engine::GameObject* path = eng.CreateObject("Path");
  eng.CreateObject("W", &path->transform())->transform().SetPosition({1000, 0, 0});
  Wire(cart->GetComponent<WaypointPatrol>(), "pathWaypoints", path);
  eng.SetFixedFrameTime(0.05f);
  for (int i = 0; i < 10 && cart->transform().forward().x < 1e-4f; ++i) eng.Frame();
  // The blend of identity and a 90 degree yaw, a quarter of the way and
  // normalised, turns 2 * atan(0.25 sin 45 / (0.75 + 0.25 cos 45)) = 21.6
  // degrees; an even-speed turn would be 22.5.
  const glm::vec3 f = cart->transform().forward();
  EXPECT_NEAR(std::atan2(f.x, f.z) * 180.0f / 3.14159265f, 21.62f, 0.05f);
}

TEST_F(SceneryTest, TrackPiecesAreLaidEndToEnd) {
  engine::GameObject* root = eng.CreateObject("Track");
  for (float size : {10.0f, 20.0f, 5.0f}) {
    engine::GameObject* piece = eng.CreateObject("Piece", &root->transform());
    // Starts off the line on every axis, so the test can see that the layout overwrites the old
    // position instead of adding to it.
    piece->transform().SetLocalPosition({7, 7, 7});
    // The size may sit below the piece.
    eng.CreateObject("Mesh", &piece->transform())->AddComponent<TrackPartSize>()->partSize = size;
  }
  // Each piece starts where the last one ended plus the gap of 1: 0, then 0 + 10 + 1 = 11, then 11
  // + 20 + 1 = 32. The size of the last piece, 5, moves nothing, and trackDirection ends at the
  // last piece's offset.
  TrackCreator::CreateTrack(root->transform(), false, false, true, 1.0f);
  std::vector<float> z;
  for (engine::Transform* p : root->transform().children()) z.push_back(p->localPosition().z);
  EXPECT_EQ(z, (std::vector<float>{0, 11, 32}));
  EXPECT_EQ(TrackCreator::trackDirection, glm::vec3(0, 0, 32));
  EXPECT_EQ(root->transform().GetChild(1)->localPosition(), glm::vec3(0, 0, 11)) << "the other axes go to 0";

  // With no axis chosen there is no direction to lay along, so the pieces all land on the origin
  // of their parent.
  TrackCreator::CreateTrack(root->transform(), false, false, false, 1.0f);
  for (engine::Transform* p : root->transform().children()) EXPECT_EQ(p->localPosition(), glm::vec3(0.0f));

  // A fourth piece without a TrackPartSize on it or below it makes the layout throw. The first
  // three are already laid along x with no gap, at 0, 10 and 30, and are not rolled back.
  eng.CreateObject("Bare", &root->transform());
  EXPECT_THROW(TrackCreator::CreateTrack(root->transform(), true, false, false, 0.0f), engine::NullReferenceError);
  EXPECT_EQ(root->transform().GetChild(2)->localPosition(), glm::vec3(30, 0, 0)) << "pieces before it are placed";
}

// A level lays a row of pieces out as it starts; a piece that does not say
// how long it is fails the content, naming it.
TEST_F(SceneryTest, ALayoutPlacesItsPiecesWhenTheLevelStarts) {
  auto row = [](bool sized) {
    engine::ObjectTemplate t;
    t.path = "test stands";
    engine::ObjectDesc& root = t.Root("Stands");
    root.With("TrackLayout", {{"dirX", true}, {"dirZ", false}, {"offset", 2}});
    root.Child("Stand").At({9, 9, 9}).With("TrackPartSize", {{"partSize", 3}});
    engine::ObjectDesc& tent = root.Child("Tent").At({9, 9, 9});
    if (sized) tent.Child("Roof").With("TrackPartSize", {{"partSize", 4}});
    root.Child("Screen").At({9, 9, 9}).With("TrackPartSize", {{"partSize", 1}});
    return t;
  };
  engine::GameObject* stands = eng.Spawn(row(true));
  eng.Frame();
  std::vector<glm::vec3> at;
  for (engine::Transform* p : stands->transform().children()) at.push_back(p->localPosition());
  EXPECT_EQ(at, (std::vector<glm::vec3>{{0, 0, 0}, {5, 0, 0}, {11, 0, 0}}));
  try {
    eng.Spawn(row(false));
    ADD_FAILURE() << "a piece without a size was built";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("piece 'Tent' has no TrackPartSize"), std::string::npos) << e.what();
  }
}

TEST_F(SceneryTest, HidingMovesAWholeGroupToTheHiddenLayer) {
  engine::GameObject* group = eng.CreateObject("Props");
  engine::GameObject* child = eng.CreateObject("Crate", &group->transform());
  engine::GameObject* grandchild = eng.CreateObject("Lid", &child->transform());
  engine::GameObject* other = eng.CreateObject("Other");
  // The helper stands outside the group, so the layer change follows the transform passed in and
  // not the component's own object.
  eng.CreateObject("Helper")->AddComponent<HideObjects>()->MoveToLayer(&group->transform());
  for (engine::GameObject* o : {group, child, grandchild}) EXPECT_EQ(o->Layer(), 7) << o->Name();
  EXPECT_EQ(other->Layer(), 0);
}

TEST_F(SceneryTest, TriggerSwitchesOnForPlayerTaggedCollidersOnlyAndNeverOff) {
  engine::GameObject* birds = eng.CreateObject("Birds");
  birds->SetActive(false);
  engine::GameObject* gate = eng.CreateObject("Gate");
  auto* trigger = gate->AddComponent<TriggerToSetActive>();
  Wire(trigger, "objectToSetActive", birds);
  auto* ai = eng.CreateObject("AI Car")->AddComponent<engine::BoxCollider>();
  auto* human = eng.CreateObject("Car")->AddComponent<engine::BoxCollider>();
  human->gameObject().SetTag("Player");
  // The trigger callbacks are called directly, so no bodies or physics steps are needed. The first
  // collider has no tag set and must leave the birds off.
  trigger->OnTriggerBegin(*ai);
  EXPECT_FALSE(birds->ActiveSelf());
  trigger->OnTriggerBegin(*human);
  EXPECT_TRUE(birds->ActiveSelf());
  trigger->OnTriggerEnd(*human);
  EXPECT_TRUE(birds->ActiveSelf());
}

TEST_F(SceneryTest, TrialScriptCopiesTheFacingNotThePlace) {
  WATCHING();
  engine::GameObject* racer = eng.CreateObject("Racer");
  racer->transform().SetPositionAndRotation({5, 0, 50}, engine::EulerDegrees({0, 30, 0}));
  engine::GameObject* shadow = eng.CreateObject("Shadow");
  shadow->transform().SetPosition({-3, 1, 0});
  auto* trial = shadow->AddComponent<TrialScript>();
  Wire(trial, "_targetPlayer", racer);
  eng.Frame();
  EXPECT_NEAR(glm::distance(shadow->transform().forward(), racer->transform().forward()), 0.0f, 1e-4);
  EXPECT_EQ(shadow->transform().position(), glm::vec3(-3, 1, 0));
}

}  // namespace
