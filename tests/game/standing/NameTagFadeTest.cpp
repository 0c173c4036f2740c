// A rival's name tag never covers the human racer's own car: it fades while
// it would, and comes back once clear. It shows only while its own car is on
// the screen, and of two tags on one spot the nearer racer's shows. Tags
// are for a drawn picture: the tests draw one offscreen.
#include <cstdlib>
#include <memory>

#include "StandingFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "game/standing/NameTagFade.h"
#include "support/RequireGl.h"

namespace {

struct NameTagFadeTest : standingtest::StandingFixture {
  NameTagFadeTest() {
    engine::Input::SetScreenSize(540, 960);
    eng.CreateObject("Camera")->AddComponent<engine::Camera>();  // at the origin, looking along +z
    human = Human(12);
    // The human's car: a body the camera sees straight ahead.
    auto* body = eng.CreateObject("Body", &human->CurrentVehicle()->transform())->AddComponent<engine::MeshRenderer>();
    body->transform().SetLocalScale({1.3f, 0.6f, 2.3f});
    rival = AI(30, "Rival");
    tag = Tag(&rival->transform());
  }
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    rs = &eng.Subsystem<engine::RenderSystem>();
    if (!rs->Open({.width = 540, .height = 960, .vsync = false, .offscreen = true}))
      RACER_SKIP_WITHOUT_GL("no GL context: " << rs->LastError());
  }
  engine::Canvas* Tag(engine::Transform* on) {
    engine::GameObject* o = eng.CreateObject("Name Tag", on);
    o->transform().SetLocalPosition({0, 1.9f, 0});
    auto* canvas = o->AddComponent<engine::Canvas>();
    canvas->followWorld = true;
    canvas->worldBoxSize = {300, 64};
    o->AddComponent<NameTagFade>();
    return canvas;
  }

  Player* human = nullptr;
  Player* rival = nullptr;
  engine::Canvas* tag = nullptr;
  engine::RenderSystem* rs = nullptr;
};

TEST_F(NameTagFadeTest, ATagOverTheHumansCarFadesAndComesBackOnceClear) {
  eng.RunFrames(10);
  EXPECT_FALSE(tag->GetComponent<NameTagFade>()->Covers()) << "far ahead: its tag shows above the road";
  EXPECT_EQ(tag->alpha, 1.0f);

  // Just behind the human and a little up: its tag lands on the human's car.
  rival->transform().SetPosition({0, -1.6f, 8});
  eng.Frame();
  EXPECT_TRUE(tag->GetComponent<NameTagFade>()->Covers());
  eng.RunFrames(10);  // 0.2 s at 8 a second
  EXPECT_EQ(tag->alpha, 0.0f);

  rival->transform().SetPosition({3.5f, 0, 30});
  eng.RunFrames(3);
  EXPECT_GT(tag->alpha, 0.0f) << "coming back";
  eng.RunFrames(10);
  EXPECT_EQ(tag->alpha, 1.0f);
}

TEST_F(NameTagFadeTest, ATagGoesWithItsCarOffTheBottomOfTheScreen) {
  auto* car = eng.CreateObject("Body", &rival->CurrentVehicle()->transform())->AddComponent<engine::MeshRenderer>();
  car->transform().SetLocalScale({1.3f, 0.6f, 2.3f});
  tag->GetComponent<NameTagFade>()->bottomStrip = 160;
  eng.RunFrames(10);
  ASSERT_EQ(tag->alpha, 1.0f);
  struct Case {
    glm::vec3 at;
    bool shown;
    const char* where;
  };
  for (Case c : {Case{{0, -7.8f, 12}, false, "below the bottom edge, its tag's anchor still on the screen"},
                 Case{{0, -6.9f, 12}, false, "under the banner strip"},
                 Case{{9, 0, 12}, false, "off the side"},
                 Case{{0, 0, -3}, false, "behind the camera"},
                 Case{{-1.5f, 0, 20}, true, "on the road ahead"}}) {
    rival->transform().SetPosition(c.at);
    eng.Frame();
    EXPECT_EQ(tag->GetComponent<NameTagFade>()->OwnerOnScreen(), c.shown) << c.where;
    eng.RunFrames(10);
    EXPECT_EQ(tag->alpha, c.shown ? 1.0f : 0.0f) << c.where;
  }
  // Asked again in the same frame after the car moved: the answer follows it.
  rival->transform().SetPosition({9, 0, 12});
  EXPECT_FALSE(tag->GetComponent<NameTagFade>()->OwnerOnScreen());
}

TEST_F(NameTagFadeTest, OfTwoTagsOnOneSpotTheNearerRacersShows) {
  Player* behind = AI(40, "Behind");
  engine::Canvas* far = Tag(&behind->transform());
  // Side by side in the picture, above the human's car: both show.
  rival->transform().SetPosition({-3, 2, 30});
  behind->transform().SetPosition({4, 2, 40});
  eng.RunFrames(10);
  EXPECT_EQ(tag->alpha, 1.0f);
  EXPECT_EQ(far->alpha, 1.0f);
  // The farther one just above the nearer one in the picture: it gives way.
  behind->transform().SetPosition({-4, 2.6f, 40});
  eng.Frame();
  EXPECT_TRUE(far->GetComponent<NameTagFade>()->Crowded());
  EXPECT_FALSE(tag->GetComponent<NameTagFade>()->Crowded());
  eng.RunFrames(10);
  EXPECT_EQ(far->alpha, 0.0f);
  EXPECT_EQ(tag->alpha, 1.0f);
}

TEST_F(NameTagFadeTest, TheHumansOwnTagMaySitOverItsCar) {
  engine::Canvas* own = Tag(&human->transform());
  own->transform().SetLocalPosition({0, 0, 0});
  eng.RunFrames(10);
  EXPECT_EQ(own->alpha, 1.0f);
}

TEST_F(NameTagFadeTest, WithoutAPictureTheFadeWaits) {
  eng.RunFrames(10);
  ASSERT_EQ(tag->alpha, 1.0f);
  rs->Close();
  rival->transform().SetPosition({0, -1.6f, 8});  // over the human's car
  eng.RunFrames(10);
  EXPECT_EQ(tag->alpha, 1.0f) << "nothing drawn, nothing to fade";
}

}  // namespace
