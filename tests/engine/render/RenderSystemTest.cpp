#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestScene.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

#include <SDL.h>

namespace {

// Draws offscreen through EGL; skipped where no GL context can be made.
class RenderSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine.SetFixedFrameTime(0.02f);
    rs = &engine.Subsystem<engine::RenderSystem>();
    if (!rs->Open({.width = 540, .height = 960, .vsync = false}))
      GTEST_SKIP() << "no GL context: " << rs->LastError();
  }
  void TearDown() override { engine::Input::Reset(); }

  static engine::Color At(const engine::Texture& img, glm::vec2 p) {
    return img.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  engine::Engine engine;
  engine::RenderSystem* rs = nullptr;
};

TEST_F(RenderSystemTest, SceneAndHudLandWhereExpected) {
  rendertest::Scene s = rendertest::Build(engine);
  engine.RunFrames(3);
  rendertest::DrawHud();
  auto img = rs->ReadPixels();
  ASSERT_TRUE(img);
  ASSERT_EQ(img->Width(), 540);
  ASSERT_EQ(img->Height(), 960);
  const char* dir = std::getenv("RENDER_SHOTS");
  if (dir) rs->Screenshot(std::string(dir) + "/scene.png");

  // The red box shows red where the camera projects its centre.
  glm::vec3 p = s.camera->WorldToScreenPoint(s.redBox->transform().position());
  engine::Color red = At(*img, p);
  EXPECT_GT(red.r, 0.45f);
  EXPECT_LT(red.g, red.r * 0.5f);
  EXPECT_LT(red.b, red.r * 0.6f);
  // The top of the screen is sky: blue over red.
  engine::Color sky = At(*img, {270, 200});
  EXPECT_GT(sky.b, sky.r);
  // The progress bar's filled part is green, the rest is the white track.
  engine::Color filled = At(*img, {100, 878}), empty = At(*img, {440, 878});
  EXPECT_GT(filled.g, 0.6f);
  EXPECT_LT(filled.r, 0.5f);
  EXPECT_GT(empty.r, 0.9f);
  EXPECT_GT(rs->Stats().glyphs, 10);
  // One draw per mesh kind, not per object.
  EXPECT_LT(rs->Stats().drawCalls, 15);
  EXPECT_GT(rs->Stats().instances, 30);
}


// A big two-tone box filling the view: _Color1 above the split, _Color2 below.
TEST_F(RenderSystemTest, TwoToneSplitAndHiddenRenderers) {
  auto* cam = engine.CreateObject("Cam");
  cam->transform().SetPosition({0, 0, -6});
  cam->AddComponent<engine::Camera>();
  auto* look = engine.CreateObject("Look")->AddComponent<engine::RenderSettings>();
  look->skyGradient = false;
  look->fog = false;
  auto two = std::make_shared<engine::Material>();
  two->SetColor("_Color1", {0.9f, 0.1f, 0.1f, 1});
  two->SetColor("_Color2", {0.1f, 0.2f, 0.9f, 1});
  two->twoToneSplit = 0.5f;
  auto* box = rendertest::Prim(engine, "Box", engine::PrimitiveMesh::Box, {0, 0, 0}, {4, 4, 4}, two);
  engine.Frame();
  auto img = rs->ReadPixels();
  engine::Color top = At(*img, {270, 400}), bottom = At(*img, {270, 560});
  EXPECT_GT(top.r, top.b * 2);
  EXPECT_GT(bottom.b, bottom.r * 2);

  // The renderer's own instance recolours it; the shared material stays.
  box->GetMaterial(0).SetColor("_Color1", {0.1f, 0.8f, 0.1f, 1});
  img = rs->ReadPixels();
  top = At(*img, {270, 400});
  EXPECT_GT(top.g, top.r * 2);
  EXPECT_EQ(two->GetColor("_Color1").r, 0.9f);

  box->visible = false;
  img = rs->ReadPixels();
  engine::Color bg = At(*img, {270, 400});
  engine::Camera* c = cam->GetComponent<engine::Camera>();
  EXPECT_NEAR(bg.r, c->clearColor.r, 0.01);
  EXPECT_NEAR(bg.b, c->clearColor.b, 0.01);
  EXPECT_EQ(rs->Stats().instances, 0);
}

TEST_F(RenderSystemTest, ScreenshotIsAPngOfTheFrame) {
  rendertest::Build(engine);
  engine.Frame();
  std::string path = (std::filesystem::temp_directory_path() / "render_shot_test.png").string();
  ASSERT_TRUE(rs->Screenshot(path));
  auto back = engine::Texture::LoadFile(path);
  EXPECT_EQ(back->Width(), 540);
  EXPECT_EQ(back->Height(), 960);
  EXPECT_EQ(back->GetPixel(10, 10).a, 1.0f);
  std::filesystem::remove(path);
  engine::Log::Capture log;
  EXPECT_FALSE(rs->Screenshot("/nonexistent/dir/shot.png"));
  EXPECT_TRUE(log.ContainsText("/nonexistent/dir/shot.png"));
}

TEST_F(RenderSystemTest, WindowEventsReachInput) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_LEFT;
  SDL_PushEvent(&k);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  SDL_PushEvent(&f);
  rs->BeginFrame();
  const auto& events = engine::Input::PointerEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, engine::PointerEvent::Type::Down);
  EXPECT_EQ(events[0].id, 0);
  EXPECT_EQ(events[0].position, glm::vec2(100, 200));
  EXPECT_GT(events[1].id, 0);
  EXPECT_EQ(events[1].position, glm::vec2(270, 240));
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::Left));
  EXPECT_FALSE(rs->QuitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  rs->BeginFrame();
  EXPECT_TRUE(rs->QuitRequested());
}

TEST_F(RenderSystemTest, WindowSizeIsTheScreenSize) {
  EXPECT_EQ(engine::Input::ScreenSize(), glm::ivec2(540, 960));
  rs->SetWindowSize(360, 640);
  EXPECT_EQ(rs->Width(), 360);
  EXPECT_EQ(engine::Input::ScreenSize(), glm::ivec2(360, 640));
  EXPECT_EQ(rs->ReadPixels()->Width(), 360);
}

}  // namespace
