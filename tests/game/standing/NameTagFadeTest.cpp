// A rival's name tag never covers the human racer's own car: it fades while
// it would, and comes back once clear.
#include <memory>

#include "StandingFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "game/standing/NameTagFade.h"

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

TEST_F(NameTagFadeTest, TheHumansOwnTagMaySitOverItsCar) {
  engine::Canvas* own = Tag(&human->transform());
  own->transform().SetLocalPosition({0, 0, 0});
  eng.RunFrames(10);
  EXPECT_EQ(own->alpha, 1.0f);
}

}  // namespace
