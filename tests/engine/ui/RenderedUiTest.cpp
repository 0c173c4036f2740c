#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "support/RequireGl.h"

namespace {

// The whole path to pixels: canvas, late-frame painting, the render system's
// 2D pass. Skipped where no GL context can be made (failed in CI).
class RenderedUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Input::Reset();
    eng.SetFixedFrameTime(0.02f);
    rs = &eng.Subsystem<engine::RenderSystem>();
    if (!rs->Open({.width = 540, .height = 960, .vsync = false}))
      RACER_SKIP_WITHOUT_GL("no GL context: " << rs->LastError());
    engine::Input::SetScreenSize(rs->Width(), rs->Height());
  }
  void TearDown() override { engine::Input::Reset(); }

  engine::Engine eng;
  engine::RenderSystem* rs = nullptr;
};

TEST_F(RenderedUiTest, ImageAndHeldJoystickReachTheScreenAtCanvasScale) {
  auto* canvas = eng.CreateObject("Canvas")->AddComponent<engine::Canvas>();  // 1080 wide: scale 0.5
  auto* o = eng.CreateObject("Panel", &canvas->transform());
  auto* r = o->AddComponent<engine::UiRect>();
  r->anchorMin = r->anchorMax = {0, 0};
  r->anchoredPosition = {200, 200};
  r->sizeDelta = {200, 200};
  o->AddComponent<engine::UiImage>()->color = {1, 0, 0, 1};

  // A name tag: a red-and-white flag, then the name, left-aligned at x = 40 px.
  auto* t = eng.CreateObject("Tag", &canvas->transform());
  auto* tr = t->AddComponent<engine::UiRect>();
  tr->anchorMin = tr->anchorMax = tr->pivot = {0, 0};
  tr->anchoredPosition = {80, 400};
  tr->sizeDelta = {600, 100};
  auto* tag = t->AddComponent<engine::UiLabel>();
  tag->fontSize = 80;
  tag->color = engine::Color::Black();
  tag->spriteSheet = engine::SpriteSheet::Stripes(48, 32, {{{engine::Color::White()}, true},
                                                           {{{1, 0, 0, 1}, {1, 1, 1, 1}}, false}});
  tag->SetText("<sprite=1> Mika");

  auto* s = eng.CreateObject("Stick", &canvas->transform());
  s->AddComponent<engine::UiRect>()->Stretch({0, 0.4f}, {1, 1});
  auto* stick = s->AddComponent<engine::Joystick>();
  stick->knobColor = {0, 0, 1, 1};
  engine::Input::PushPointer({engine::PointerEvent::Type::Down, 1, {270, 700}});
  eng.RunFrames(2);

  auto img = rs->ReadPixels();
  ASSERT_TRUE(img);
  if (const char* dir = std::getenv("RENDER_SHOTS")) rs->Screenshot(std::string(dir) + "/ui.png");
  engine::Color panel = img->GetPixel(100, 100);  // canvas (200, 200) at half scale
  EXPECT_GT(panel.r, 0.9f);
  EXPECT_LT(panel.g, 0.1f);
  engine::Color outside = img->GetPixel(160, 100);
  EXPECT_LT(outside.r - outside.b, 0.5f);
  // The flag's top band is red, at the start of the line (tag from y = 200 px, 50 tall).
  engine::Color flagTop = img->GetPixel(52, 215);
  EXPECT_GT(flagTop.r, 0.9f);
  EXPECT_LT(flagTop.g, 0.2f);
  int dark = 0;  // the name after it is drawn in black
  for (int x = 110; x < 300; ++x)
    if (img->GetPixel(x, 225).r < 0.3f) ++dark;
  EXPECT_GT(dark, 10);
  engine::Color knob = img->GetPixel(270, 700);
  EXPECT_GT(knob.b, 0.9f);
  EXPECT_LT(knob.r, 0.1f);
  EXPECT_EQ(stick->Horizontal(), 0);
}

}  // namespace
