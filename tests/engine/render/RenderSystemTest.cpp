#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestScene.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"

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

}  // namespace
