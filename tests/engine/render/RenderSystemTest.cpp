#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "TestScene.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "support/RequireGl.h"

namespace {

// Draws offscreen through EGL; skipped where no GL context can be made
// (failed in CI).
class RenderSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine.SetFixedFrameTime(0.02f);
    rs = &engine.Subsystem<engine::RenderSystem>();
    if (!rs->Open({.width = 540, .height = 960, .vsync = false}))
      RACER_SKIP_WITHOUT_GL("no GL context: " << rs->LastError());
  }
  void TearDown() override { engine::Input::Reset(); }

  static engine::Color At(const engine::Texture& img, glm::vec2 p) {
    return img.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // A camera at `lens` looking along +z at a plain background, and a
  // particle system that keeps its particles red and still, emitting only
  // when told.
  struct Puff {
    engine::Camera* camera;
    engine::GameObject* object;
    engine::ParticleSystem* ps;
  };
  Puff StillRedPuff(glm::vec3 lens) {
    auto* cam = engine.CreateObject("Cam");
    cam->transform().SetPosition(lens);
    auto* camera = cam->AddComponent<engine::Camera>();
    auto* look = engine.CreateObject("Look")->AddComponent<engine::RenderSettings>();
    look->skyGradient = false;
    look->fog = false;
    auto* puff = engine.CreateObject("Puff");
    auto* ps = puff->AddComponent<engine::ParticleSystem>();
    ps->startSpeed = 0;
    ps->startColor = ps->endColor = {1, 0, 0, 1};
    ps->startLifetime = 100;
    ps->lifetimeVariation = 0;
    ps->looping = false;
    return {camera, puff, ps};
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
  // The white title shows on its dark panel, with its dark outline, and the
  // panel's rounded corner lets the sky through.
  int white = 0, dark = 0;
  for (int y = 30; y < 100; ++y)
    for (int x = 150; x < 390; ++x) {
      engine::Color c = img->GetPixel(x, y);
      white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
      dark += c.r < 0.1f && c.g < 0.1f;
    }
  EXPECT_GT(white, 500);
  EXPECT_GT(dark, 100);
  engine::Color corner = At(*img, {21, 21}), panel = At(*img, {60, 60});
  EXPECT_GT(corner.b, panel.b + 0.2f);
  // One draw per mesh kind plus the HUD's batches, not one per object (70+).
  EXPECT_LT(rs->Stats().drawCalls, 20);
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

// The draw loop keeps each piece's matrix, bounds and colours until its
// transform chain or material changes: a piece that stood still for frames
// must still follow every kind of change at once, on the next frame.
TEST_F(RenderSystemTest, StillPiecesFollowEveryChange) {
  using engine::Color;
  struct Case {
    const char* name;
    glm::vec3 start;  // of the holder: far aside, the piece is culled while still
    std::function<void(engine::GameObject& holder, engine::MeshRenderer& piece)> change;
    Color expected;  // at the centre of the screen afterwards; the clear colour if gone
  };
  const Color red{0.9f, 0.1f, 0.1f, 1}, green{0.1f, 0.8f, 0.1f, 1};
  const Color clear = engine::Camera().clearColor;
  const Case cases[] = {
      {"holder moved away", {0, 0, 0}, [](auto& h, auto&) { h.transform().SetPosition({40, 0, 0}); }, clear},
      {"holder brought into view", {40, 0, 0}, [](auto& h, auto&) { h.transform().SetPosition({0, 0, 0}); }, red},
      {"holder scaled", {0, -1.6f, 0}, [](auto& h, auto&) { h.transform().SetLocalScale(glm::vec3(2)); }, red},
      {"holder re-parented away", {0, 0, 0},
       [this](auto& h, auto&) {
         auto* far = engine.CreateObject("Far");
         far->transform().SetPosition({0, 50, 0});
         h.transform().SetParent(&far->transform(), false);
       },
       clear},
      {"deactivated", {0, 0, 0}, [](auto&, auto& p) { p.gameObject().SetActive(false); }, clear},
      {"destroyed", {0, 0, 0}, [this](auto&, auto& p) { engine.Destroy(&p.gameObject()); }, clear},
      {"shared material recoloured", {0, 0, 0},
       [](auto&, auto& p) { std::const_pointer_cast<engine::Material>(p.sharedMaterials[0])->SetMainColor({0.1f, 0.8f, 0.1f, 1}); },
       green},
      {"own instance recoloured", {0, 0, 0}, [](auto&, auto& p) { p.GetMaterial(0).SetMainColor({0.1f, 0.8f, 0.1f, 1}); }, green},
      {"material swapped", {0, 0, 0},
       [](auto&, auto& p) { p.SetSharedMaterial(0, std::make_shared<engine::Material>(engine::ShaderKind::Unlit, Color{0.1f, 0.8f, 0.1f, 1})); },
       green},
  };
  auto* cam = engine.CreateObject("Cam");
  cam->transform().SetPosition({0, 0, -6});
  cam->AddComponent<engine::Camera>();
  auto* look = engine.CreateObject("Look")->AddComponent<engine::RenderSettings>();
  look->skyGradient = false;
  look->fog = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* holder = engine.CreateObject("Holder");
    holder->transform().SetPosition(c.start);
    auto* piece = rendertest::Prim(engine, "Piece", engine::PrimitiveMesh::Box, {0, 0, 0}, {3, 3, 3},
                                   std::make_shared<engine::Material>(engine::ShaderKind::Unlit, red), &holder->transform());
    engine.RunFrames(3);
    Color before = At(*rs->ReadPixels(), {270, 480});
    EXPECT_NEAR(before.r, c.start == glm::vec3(0) ? red.r : clear.r, 0.02);
    c.change(*holder, *piece);
    engine.Frame();
    Color after = At(*rs->ReadPixels(), {270, 480});
    EXPECT_NEAR(after.r, c.expected.r, 0.02);
    EXPECT_NEAR(after.g, c.expected.g, 0.02);
    EXPECT_NEAR(after.b, c.expected.b, 0.02);
    engine.Destroy(holder);
    engine.Frame();
  }
}

TEST_F(RenderSystemTest, ScreenshotIsAPngOfTheFrame) {
  rendertest::Build(engine);
  engine.Frame();
  // Named by process: the shuffled run and other checkouts' tests may shoot at the same time.
  std::string path =
      (std::filesystem::temp_directory_path() / ("render_shot_test_" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_TRUE(rs->Screenshot(path));
  auto back = engine::Texture::LoadFile(path);
  EXPECT_EQ(back->Width(), 540);
  EXPECT_EQ(back->Height(), 960);
  EXPECT_EQ(back->GetPixel(10, 10).a, 1.0f);
  std::filesystem::remove(path);
  engine::Log::Capture log;
  // A folder under a file cannot be made.
  EXPECT_FALSE(rs->Screenshot("/dev/null/dir/shot.png"));
  EXPECT_TRUE(log.ContainsText("/dev/null/dir"));
}

// Sprites in the world and on screen: the left band of a red|blue image
// lands on the left, nine-slice edges keep their pixel width, pies fill
// clockwise from twelve o'clock.
TEST_F(RenderSystemTest, SpritesKeepTheirOrientationAndBorders) {
  auto* cam = engine.CreateObject("Cam");
  cam->transform().SetPosition({0, 0, -6});
  cam->AddComponent<engine::Camera>();
  auto* look = engine.CreateObject("Look")->AddComponent<engine::RenderSettings>();
  look->skyGradient = false;
  look->fog = false;
  auto stripes = engine::Texture::Stripes(32, 32, {{1, 0, 0, 1}, {0, 0, 1, 1}}, true);
  auto icon = std::make_shared<engine::Material>(engine::ShaderKind::Unlit);
  icon->sprite = std::make_shared<engine::Sprite>(stripes);
  auto* plane = rendertest::Prim(engine, "Icon", engine::PrimitiveMesh::Plane, {0, 1, 0}, {3, 1, 3}, icon);
  plane->transform().SetRotation(engine::EulerDegrees({-90, 0, 0}));

  // A 9x9 frame: a three-pixel black ring around a white centre.
  auto frame = std::make_shared<engine::Texture>(9, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      frame->SetPixel(x, y, (x >= 3 && x < 6 && y >= 3 && y < 6) ? engine::Color::White() : engine::Color::Black());
  frame->smooth = false;
  auto panel = std::make_shared<engine::Sprite>(frame);
  panel->border = {3, 3, 3, 3};

  struct Hud : engine::Component {
    std::shared_ptr<engine::Sprite> panel, flag;
    void OnLateFrame() override {
      engine::Quad2D q;
      q.rect = {20, 700, 200, 200};
      q.sprite = panel;
      engine::Draw2D::Quad(q);
      engine::Quad2D f;
      f.rect = {300, 700, 200, 100};
      f.sprite = flag;
      engine::Draw2D::Quad(f);
      engine::Quad2D pie;
      pie.rect = {300, 820, 100, 100};
      pie.color = {0, 1, 0, 1};
      pie.fill = engine::FillMethod::Radial360;
      pie.fillAmount = 0.25f;
      engine::Draw2D::Quad(pie);
    }
  };
  auto* hud = engine.CreateObject("Hud")->AddComponent<Hud>();
  hud->panel = panel;
  hud->flag = std::make_shared<engine::Sprite>(stripes);
  engine.Frame();
  auto img = rs->ReadPixels();
  glm::vec3 centre = cam->GetComponent<engine::Camera>()->WorldToScreenPoint({0, 1, 0});
  engine::Color left = At(*img, {centre.x - 40, centre.y}), right = At(*img, {centre.x + 40, centre.y});
  EXPECT_GT(left.r, 0.9f);
  EXPECT_LT(left.b, 0.1f);
  EXPECT_GT(right.b, 0.9f);

  EXPECT_LT(At(*img, {21, 800}).r, 0.1f);   // inside the 3-pixel edge
  EXPECT_GT(At(*img, {30, 800}).r, 0.9f);   // stretched centre
  EXPECT_LT(At(*img, {218, 702}).r, 0.1f);  // corner
  EXPECT_GT(At(*img, {320, 750}).r, 0.9f);
  EXPECT_GT(At(*img, {480, 750}).b, 0.9f);
  auto isPie = [](engine::Color c) { return c.g > 0.9f && c.r < 0.1f; };
  EXPECT_TRUE(isPie(At(*img, {375, 845})));  // upper right quarter: filled
  EXPECT_FALSE(isPie(At(*img, {325, 845})));  // upper left: not yet
  EXPECT_FALSE(isPie(At(*img, {375, 895})));
}

// Half-filled bars show the half their fill method and origin name.
TEST_F(RenderSystemTest, LinearFillsRevealFromTheirOrigin) {
  struct Case {
    engine::FillMethod method;
    int origin;
    glm::vec2 shown, hidden;  // offsets into a 100 x 100 quad
  } cases[] = {
      {engine::FillMethod::Horizontal, 0, {25, 50}, {75, 50}},
      {engine::FillMethod::Horizontal, 1, {75, 50}, {25, 50}},
      {engine::FillMethod::Vertical, 0, {50, 75}, {50, 25}},
      {engine::FillMethod::Vertical, 1, {50, 25}, {50, 75}},
  };
  struct Bars : engine::Component {
    std::vector<engine::Quad2D> quads;
    void OnLateFrame() override {
      for (auto& q : quads) engine::Draw2D::Quad(q);
    }
  };
  auto* bars = engine.CreateObject("Bars")->AddComponent<Bars>();
  for (int i = 0; i < 4; ++i)
    bars->quads.push_back({.rect = {20.0f + 120.0f * static_cast<float>(i), 300, 100, 100},
                           .color = {1, 0, 1, 1},
                           .fill = cases[i].method,
                           .fillAmount = 0.5f,
                           .fillOrigin = cases[i].origin});
  engine.Frame();
  auto img = rs->ReadPixels();
  auto magenta = [](engine::Color c) { return c.r > 0.9f && c.b > 0.9f && c.g < 0.1f; };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    glm::vec2 origin(20.0f + 120.0f * static_cast<float>(i), 300);
    EXPECT_TRUE(magenta(At(*img, origin + cases[i].shown)));
    EXPECT_FALSE(magenta(At(*img, origin + cases[i].hidden)));
  }
}

// A soft particle is a round disc whatever shape carries it: its falloff is
// the same all the way round (at 0.7 of its radius half its colour over the
// background, whichever way it was turned), and past its rim the
// background shows untouched.
TEST_F(RenderSystemTest, SoftParticlesAreRoundDiscs) {
  const Puff puff = StillRedPuff({0, 0, -16});  // far enough to be drawn at its own size
  engine::Camera* camera = puff.camera;
  engine::ParticleSystem* ps = puff.ps;
  ps->shape = engine::ParticleShape::Sphere;
  ps->startSize = ps->endSize = 4;  // a disc of radius 2
  engine.Frame();
  const engine::Color bg = camera->clearColor;
  const int samples = 24;
  for (int turn : {0, 1}) {
    ps->Clear();
    ps->seed = 7u + static_cast<std::uint32_t>(turn);  // another start rotation
    ps->Rewind();
    ps->Emit(1);
    engine.Frame();
    auto img = rs->ReadPixels();
    for (int i = 0; i < samples; ++i) {
      const float a = glm::two_pi<float>() * static_cast<float>(i) / samples;
      const glm::vec3 dir(std::cos(a), std::sin(a), 0);
      const engine::Color half = At(*img, camera->WorldToScreenPoint(dir * 2.0f * 0.7f));
      EXPECT_NEAR(half.r, (bg.r + 1.0f) / 2, 0.05f) << "turn " << turn << " at " << i * 360 / samples << " deg";
      EXPECT_NEAR(half.g, bg.g / 2, 0.05f) << "turn " << turn << " at " << i * 360 / samples << " deg";
      const engine::Color past = At(*img, camera->WorldToScreenPoint(dir * 2.0f * 1.08f));
      EXPECT_NEAR(past.r, bg.r, 0.004f) << "turn " << turn << " at " << i * 360 / samples << " deg";
      EXPECT_NEAR(past.g, bg.g, 0.004f) << "turn " << turn << " at " << i * 360 / samples << " deg";
    }
  }
}

// A puff is never drawn taller than a quarter of the view, however near or
// big; one close to the lens fades out and then is not drawn; a streak
// (thin) is drawn however near it passes.
TEST_F(RenderSystemTest, ParticlesNearTheLensAreKeptSmallAndFadeOut) {
  const Puff still = StillRedPuff({0, 0, 0});
  engine::Camera* camera = still.camera;
  engine::GameObject* puff = still.object;
  engine::ParticleSystem* ps = still.ps;
  engine.Frame();
  const engine::Color bg = camera->clearColor;
  const glm::vec2 centre(270, 480);
  struct Case {
    const char* what;
    float depth, size, stretch;
    float shown;  // share of red over the background at the centre
  } cases[] = {
      {"far: as it is", 10, 1, 0, 1},
      {"fading", 2.1f, 0.2f, 0, 0.5f},
      {"at the lens: gone", 0.8f, 0.2f, 0, 0},
      {"a streak at the lens stays", 0.8f, 0.05f, 0.5f, 1},
  };
  for (const Case& c : cases) {
    ps->Clear();
    puff->transform().SetPosition({0, 0, c.depth});
    ps->startSize = ps->endSize = c.size;
    ps->stretch = c.stretch;
    ps->Rewind();
    ps->Emit(1);
    engine.Frame();
    const engine::Color got = At(*rs->ReadPixels(), centre);
    EXPECT_NEAR(got.r, bg.r + (1 - bg.r) * c.shown, 0.06f) << c.what;
    EXPECT_NEAR(got.g, bg.g * (1 - c.shown), 0.06f) << c.what;
  }
  // Twenty units wide, eight deep: it would cover the view twice over.
  ps->Clear();
  ps->stretch = 0;
  puff->transform().SetPosition({0, 0, 8});
  ps->startSize = ps->endSize = 20;
  ps->Rewind();
  ps->Emit(1);
  engine.Frame();
  auto img = rs->ReadPixels();
  EXPECT_NEAR(At(*img, centre).r, 1.0f, 0.02f);
  for (glm::vec2 off : {glm::vec2(0, 960 * 0.13f), glm::vec2(0, -960 * 0.13f), glm::vec2(960 * 0.13f, 0)}) {
    const engine::Color past = At(*img, centre + off);
    EXPECT_NEAR(past.r, bg.r, 0.004f) << off.x << "," << off.y;
    EXPECT_NEAR(past.g, bg.g, 0.004f) << off.x << "," << off.y;
  }
}

// Textures made and dropped while the game runs give their GPU memory back.
TEST_F(RenderSystemTest, DroppedTexturesAreReleased) {
  struct Painter : engine::Component {
    std::shared_ptr<engine::Sprite> sprite;
    void OnLateFrame() override {
      if (sprite) engine::Draw2D::Quad({.rect = {0, 0, 64, 64}, .sprite = sprite});
    }
  };
  auto* p = engine.CreateObject("Painter")->AddComponent<Painter>();
  p->sprite = std::make_shared<engine::Sprite>(engine::Texture::Circle(32));
  engine.Frame();
  const std::pair<std::uint64_t, std::uint32_t> handle{p->sprite->texture->gpuContext, p->sprite->texture->gpuHandle};
  ASSERT_NE(handle.second, 0u);
  auto pending = [&] {
    auto& r = engine::ReleasedGpuHandles();
    return std::count(r.begin(), r.end(), handle);
  };
  p->sprite.reset();
  engine.Frame();  // last frame's 2D list lets go of it here
  EXPECT_EQ(pending(), 1);
  engine.Frame();
  EXPECT_EQ(pending(), 0);
}

// A video driver without GL (SDL's "dummy") cannot render: Open says so and
// leaves the engine as it was, so the game can carry on headless.
TEST(RenderSystemOpen, FailsCleanlyWithoutGl) {
  // Put back the driver the other tests of this process expect, on every way out.
  struct RestoreDriver {
    const char* was = std::getenv("SDL_VIDEODRIVER");
    std::string value = was ? was : "";
    ~RestoreDriver() {
      if (was) setenv("SDL_VIDEODRIVER", value.c_str(), 1);
      else unsetenv("SDL_VIDEODRIVER");
    }
  } restore;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::Engine eng;
  auto& rs = eng.Subsystem<engine::RenderSystem>();
  engine::Log::Capture log;
  EXPECT_FALSE(rs.Open({.width = 320, .height = 480}));
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_FALSE(rs.LastError().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "renderer: " + rs.LastError()));
  EXPECT_EQ(engine::RenderSystem::Current(), nullptr);
  eng.SetFixedFrameTime(0.02f);
  eng.RunFrames(2);  // a closed render system is a no-op in the loop
  // Asking for offscreen rendering overrides the environment's driver.
  if (!rs.Open({.width = 320, .height = 480, .offscreen = true})) {
    RACER_SKIP_WITHOUT_GL("no GL context: " << rs.LastError());
  }
  EXPECT_EQ(rs.ReadPixels()->Width(), 320);
  rs.Close();
}

}  // namespace
