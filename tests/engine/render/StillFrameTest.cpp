// Frames that show nothing new: not drawn, or drawn over a kept scene; and
// the scene drawn smaller than the UI over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "TestScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneHold.h"
#include "support/RequireGl.h"

namespace {

using engine::FrameShown;

class StillFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine.SetFixedFrameTime(0.02f);
    rs = &engine.Subsystem<engine::RenderSystem>();
    if (!rs->Open({.width = 360, .height = 640, .vsync = false}))
      RACER_SKIP_WITHOUT_GL("no GL context: " << rs->LastError());
    scene = rendertest::Build(engine);
    // Sparks never stand still.
    scene.sparks->gameObject().SetActive(false);
  }
  void TearDown() override { engine::Input::Reset(); }

  // A label that says `text`, drawn in the frame's late hook as the UI does.
  struct Label : engine::Component {
    std::string text = "GO";
    void OnLateFrame() override {
      engine::TextRun2D t;
      t.text = text;
      t.rect = {20, 20, 320, 80};
      t.size = 48;
      t.bold = true;
      engine::Draw2D::Rect({20, 20, 320, 80}, {0.1f, 0.15f, 0.3f, 1}, 20);
      engine::Draw2D::Text(t);
    }
  };

  // An opaque bar over the whole width at the bottom, as an advert's banner.
  struct Banner : engine::Component {
    bool on = true;
    void OnLateFrame() override {
      if (on) engine::Draw2D::Rect({0, 560, 360, 80}, {0.1f, 0.2f, 0.3f, 1});
    }
  };

  FrameShown Frame() {
    engine.Frame();
    return rs->LastFrame();
  }

  static long Differing(const engine::Texture& a, const engine::Texture& b) {
    long n = 0;
    for (std::size_t i = 0; i < a.Pixels().size(); ++i) n += a.Pixels()[i] != b.Pixels()[i];
    return n;
  }

  engine::Engine engine;
  engine::RenderSystem* rs = nullptr;
  rendertest::Scene scene;
};

TEST_F(StillFrameTest, OnlyWhatChangedIsDrawnAndTheKeptSceneIsThePictureItself) {
  auto* label = engine.CreateObject("Label")->AddComponent<Label>();
  auto box = [&](float x) { scene.redBox->transform().SetPosition({x, 1, 4}); };
  struct Step {
    const char* what;
    std::function<void()> change;
    FrameShown shown;
  } steps[] = {
      {"first frame", [] {}, FrameShown::Drawn},
      {"nothing changed", [] {}, FrameShown::Unchanged},
      {"the label changed over a still scene", [&] { label->text = "READY"; }, FrameShown::Drawn},
      {"and again: the scene is kept", [&] { label->text = "SET"; }, FrameShown::SceneKept},
      {"nothing changed", [] {}, FrameShown::Unchanged},
      {"a box moved", [&] { box(-5.0f); }, FrameShown::Drawn},
      {"moved back: still a change", [&] { box(-5.5f); }, FrameShown::Drawn},
      {"a colour changed", [&] { scene.racerBody->GetMaterial(0).SetColor("_Color1", {0.2f, 0.9f, 0.3f, 1}); },
       FrameShown::Drawn},
      {"the camera turned", [&] { scene.camera->fieldOfView = 58; }, FrameShown::Drawn},
      {"the window lost its picture", [&] { rs->GetWindow()->Damage(); }, FrameShown::Drawn},
      {"a redraw asked for", [&] { rs->RedrawAll(); }, FrameShown::Drawn},
      {"nothing changed", [] {}, FrameShown::Unchanged},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(Frame(), s.shown) << s.what;
  }

  // The kept scene under a new label is pixel for pixel the scene drawn
  // afresh under it.
  label->text = "GO!!";
  ASSERT_EQ(Frame(), FrameShown::Drawn);  // the scene drawn and kept
  label->text = "GO";
  ASSERT_EQ(Frame(), FrameShown::SceneKept);
  auto kept = rs->ReadPixels();
  rs->RedrawAll();
  auto fresh = rs->ReadPixels();
  EXPECT_EQ(Differing(*kept, *fresh), 0);
  EXPECT_GT(rs->Stats().instances, 30);  // what the picture holds, kept or not
}

TEST_F(StillFrameTest, AHeldSceneStaysAsItWasWhenTheCardCameUp) {
  engine.Frame();
  auto redAt = [&](glm::vec3 world) {
    glm::vec3 p = scene.camera->WorldToScreenPoint(world);
    return rs->ReadPixels()->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)).r > 0.45f;
  };
  const glm::vec3 was = scene.redBox->transform().position(), moved = was + glm::vec3(3, 0, 0);
  // The box moves in the very frame the card comes up: held as it is then.
  scene.redBox->transform().SetPosition(moved);
  engine::GameObject* card = engine.CreateObject("Card");
  card->AddComponent<engine::SceneHold>();
  engine.Frame();
  scene.redBox->transform().SetPosition(was);
  scene.racerBody->transform().SetLocalPosition({0, 2, 0});
  EXPECT_EQ(Frame(), FrameShown::Unchanged);
  EXPECT_TRUE(redAt(moved)) << "the held scene is not the one the card came up over";
  EXPECT_FALSE(redAt(was));
  card->SetActive(false);
  EXPECT_EQ(Frame(), FrameShown::Drawn);
  EXPECT_TRUE(redAt(was)) << "let go, the scene is what it is now";
}

TEST_F(StillFrameTest, ASmallerSceneUnderAFullSizeUi) {
  auto* label = engine.CreateObject("Label")->AddComponent<Label>();
  label->text = "LEVEL 12";
  engine.Frame();
  auto full = rs->ReadPixels();
  rs->SetRenderScale(engine::RenderScale::Fixed(0.5f));
  EXPECT_EQ(rs->SceneScale(), 0.5f);
  EXPECT_EQ(Frame(), FrameShown::Drawn);  // a new size is a new picture
  auto half = rs->ReadPixels();
  // The label's panel and text are the same pixels; the scene is softer
  // but the same: the red box still red where it was.
  long uiDiffer = 0;
  for (int y = 24; y < 96; ++y)
    for (int x = 40; x < 320; ++x) uiDiffer += full->GetPixel(x, y).r != half->GetPixel(x, y).r;
  EXPECT_EQ(uiDiffer, 0);
  glm::vec3 p = scene.camera->WorldToScreenPoint(scene.redBox->transform().position());
  engine::Color red = half->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_GT(red.r, 0.45f);
  EXPECT_LT(red.g, red.r * 0.5f);
  EXPECT_GT(Differing(*full, *half), 1000);
  // Shares out of range are brought in.
  for (float share : {0.1f, -3.0f}) {
    rs->SetRenderScale(engine::RenderScale::Fixed(share));
    EXPECT_EQ(rs->SceneScale(), engine::RenderScale::kLowest);
  }
  rs->SetRenderScale(engine::RenderScale::Fixed(4.0f));
  EXPECT_EQ(rs->SceneScale(), 1.0f);
}

// The scene is not drawn under an opaque full-width bar, yet every pixel the
// bar leaves is the scene's, and once the bar goes the scene is there
// whole, whether drawn afresh or held under a card.
TEST_F(StillFrameTest, TheSceneUnderAnOpaqueBannerIsLeftOutAndBackWhenItGoes) {
  for (float scale : {1.0f, 0.5f}) {
    for (bool hold : {false, true}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << (hold ? ", held" : ""));
      rs->SetRenderScale(engine::RenderScale::Fixed(scale));
      rs->RedrawAll();
      engine.Frame();
      auto plain = rs->ReadPixels();
      auto* banner = engine.CreateObject("Banner")->AddComponent<Banner>();
      engine.Frame();
      auto covered = rs->ReadPixels();
      // A card that comes up over the banner holds the scene drawn under it.
      engine::GameObject* card = nullptr;
      if (hold) {
        card = engine.CreateObject("Card");
        card->AddComponent<engine::SceneHold>();
        engine.Frame();
      }
      long sceneDiffer = 0, barDiffer = 0;
      auto isBar = [](engine::Color c) { return std::abs(c.b - 0.3f) < 0.01f && std::abs(c.r - 0.1f) < 0.01f; };
      const bool rowsFromBottom = isBar(covered->GetPixel(180, 20));  // read back the way GL counts rows
      for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 360; ++x) {
          const bool inBar = rowsFromBottom ? y < 80 : y >= 560;
          const engine::Color c = covered->GetPixel(x, y);
          if (inBar) barDiffer += !isBar(c);
          else sceneDiffer += c != plain->GetPixel(x, y);
        }
      EXPECT_EQ(sceneDiffer, 0);
      EXPECT_EQ(barDiffer, 0);
      banner->on = false;
      EXPECT_EQ(Frame(), FrameShown::Drawn);
      EXPECT_EQ(Differing(*plain, *rs->ReadPixels()), 0) << "the scene under the banner is missing";
      engine.Destroy(&banner->gameObject());
      if (card) engine.Destroy(card);
      engine.Frame();
    }
  }
}

}  // namespace
