#include "game/presentation/ClearSight.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/LayerNames.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "game/presentation/HideObjects.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "game/track/Debris.h"
#include "support/RequireGl.h"

namespace {

// A chase camera 9 behind and 5 above a racer driving along +z, a wall of
// solid scenery and a trigger volume behind the racer, and marked groups: a gate panel the racer is
// about to take, a sign beside the road far ahead, a post beside the lens.
constexpr const char* kScene = R"({"objects": [{"name": "Level", "children": [
  {"id": "racer", "name": "Racer", "position": [0, 0, 20]},
  {"name": "Main Camera", "components": [{"type": "Camera", "fieldOfView": 60},
     {"type": "CameraBrain"}, {"type": "ClearSight", "solidLayers": 256, "keepOut": 0.5}]},
  {"name": "Chase", "components": [{"type": "VirtualCamera", "follow": {"ref": "racer"}, "lookAt": {"ref": "racer"},
     "followOffset": [0, 5, -9]}]},
  {"name": "Panel", "position": [0, 4, 21], "layer": "TrackElements", "components": [{"type": "HideObjects"}],
   "children": [{"name": "Cloth", "layer": "TrackElements", "scale": [5, 8, 0.1], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
                {"name": "Icon", "layer": "Default", "position": [0, 2.5, -0.2],
                 "components": [{"type": "MeshRenderer", "mesh": "box"}]}]},
  {"name": "Far Sign", "position": [-2, 4, 80], "components": [{"type": "HideObjects"},
     {"type": "MeshRenderer", "mesh": "box"}]},
  {"name": "Back Wall", "layer": "Ground", "position": [0, 5, 13], "scale": [20, 20, 1],
   "components": [{"type": "BoxCollider"}]},
  {"name": "Back Trigger", "layer": "Ground", "position": [0, 5, 16], "scale": [20, 20, 1],
   "components": [{"type": "BoxCollider", "isTrigger": true}]}
]}]})";

struct ClearSightTest : ::testing::Test {
  ClearSightTest() {
    engine::content::LoadLayerSettings("layers.json");
    eng.SetFixedFrameTime(0.02f);
    engine::Physics::ResetSettings();
    auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(kScene), "scene.json");
    eng.Spawn(*tmpl);
    sight = engine::FindObjectOfType<ClearSight>();
  }
  engine::GameObject* Find(const char* name) const {
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
      if (t->gameObject().Name() == name) return &t->gameObject();
    return nullptr;
  }
  const HideObjects& Marker(const char* name) const { return *Find(name)->GetComponent<HideObjects>(); }
  engine::Engine eng;
  ClearSight* sight = nullptr;
};

TEST_F(ClearSightTest, WhatStandsBetweenTheCameraAndTheRacerHidesAndComesBackOnItsOwnLayers) {
  eng.RunFrames(3);
  const glm::vec3 lens = Find("Main Camera")->transform().position();
  // The wall behind is solid: the camera stands just in front of it (its
  // face at 13.5), not 9 back; the trigger nearer the racer is not solid.
  EXPECT_GT(lens.z, 13.6f);
  EXPECT_LT(lens.z, 14.2f);
  EXPECT_GT(lens.y, 2.5f);

  // The racer is 1 short of the panel: it is in the way, the far sign not.
  EXPECT_TRUE(sight->IsHidden(Marker("Panel")));
  EXPECT_FALSE(sight->IsHidden(Marker("Far Sign")));
  for (const char* part : {"Panel", "Cloth", "Icon"}) EXPECT_EQ(Find(part)->Layer(), HideObjects::hiddenLayer) << part;
  EXPECT_EQ(Find("Far Sign")->Layer(), 0);

  // Once the camera has passed it, the panel is back on its own layers.
  Find("Racer")->transform().SetPosition({0, 0, 45});
  eng.RunFrames(3);
  EXPECT_FALSE(sight->IsHidden(Marker("Panel")));
  EXPECT_EQ(Find("Panel")->Layer(), engine::Layers::NameToLayer("TrackElements"));
  EXPECT_EQ(Find("Cloth")->Layer(), engine::Layers::NameToLayer("TrackElements"));
  EXPECT_EQ(Find("Icon")->Layer(), 0);
  EXPECT_EQ(sight->HiddenCount(), 0);
}

TEST_F(ClearSightTest, APieceWellBeyondTheRacerStaysInView) {
  Find("Racer")->transform().SetPosition({0, 0, 10});  // the panel is 11 ahead of the racer
  eng.RunFrames(3);
  EXPECT_FALSE(sight->IsHidden(Marker("Panel")));
  // Without a look-at target nothing is hidden.
  Find("Racer")->transform().SetPosition({0, 0, 20});
  eng.RunFrames(2);
  ASSERT_TRUE(sight->IsHidden(Marker("Panel")));
  Find("Chase")->GetComponent<engine::VirtualCamera>()->lookAt = nullptr;
  eng.RunFrames(2);
  EXPECT_EQ(sight->HiddenCount(), 0);
}

TEST_F(ClearSightTest, BrokenWallPiecesAreNotDrawnWhileTheyCoverTheRacer) {
  // Pieces are looked after only while a picture is drawn.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!eng.Subsystem<engine::RenderSystem>().Open({.width = 180, .height = 320, .vsync = false, .offscreen = true}))
    RACER_SKIP_WITHOUT_GL("no GL context");
  // The racer at z 20 seen from about (0, 5, 14): a piece across the line of
  // sight, one wide of it in the nearer half of the way, one beyond the racer.
  engine::GameObject* rubble = eng.CreateObject("Rubble");
  struct Case { const char* name; glm::vec3 at, scale; bool drawn; };
  const Case cases[] = {{"Across", {0, 3, 17}, {1, 1, 1}, false},
                        {"Near", {1.4f, 3.9f, 16}, {1.6f, 1, 1}, false},
                        {"Wide", {6, 1, 19}, {1, 1, 1}, true},
                        {"Beyond", {0, 1, 26}, {1, 1, 1}, true}};
  Debris* debris = rubble->AddComponent<Debris>();
  for (const Case& c : cases) {
    engine::GameObject* piece = eng.CreateObject(c.name, &rubble->transform());
    piece->transform().SetPosition(c.at);
    piece->transform().SetLocalScale(c.scale);
    debris->pieces.push_back(piece->AddComponent<engine::MeshRenderer>());
  }
  eng.RunFrames(3);
  for (const Case& c : cases) EXPECT_EQ(Find(c.name)->GetComponent<engine::Renderer>()->visible, c.drawn) << c.name;

  // Nothing followed: every piece is drawn.
  Find("Chase")->GetComponent<engine::VirtualCamera>()->lookAt = nullptr;
  eng.RunFrames(2);
  for (const Case& c : cases) EXPECT_TRUE(Find(c.name)->GetComponent<engine::Renderer>()->visible) << c.name;

  // Followed again, then the record goes once its watch is over: the pieces
  // it had hidden are drawn again (and they stay, physics and all).
  Find("Chase")->GetComponent<engine::VirtualCamera>()->lookAt = &Find("Racer")->transform();
  eng.RunFrames(2);
  ASSERT_FALSE(Find("Across")->GetComponent<engine::Renderer>()->visible);
  eng.RunFrames(static_cast<int>(debris->watch / 0.02f) + 2);
  EXPECT_EQ(rubble->GetComponent<Debris>(), nullptr);
  for (const Case& c : cases) EXPECT_TRUE(Find(c.name)->GetComponent<engine::Renderer>()->visible) << c.name;
}

}  // namespace
