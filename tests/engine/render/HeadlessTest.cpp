// Everything the game touches works without a RenderSystem.
#include <gtest/gtest.h>

#include <functional>

#include "TestScene.h"
#include "engine/core/Input.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"

namespace {

using engine::Camera;

// One unrotated camera at (0, 2, -10) looks along +z at a 540 by 960 screen; the pixel values
// expected below follow from that pose and size.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Input::SetScreenSize(540, 960);
    auto* o = eng.CreateObject("Cam");
    o->transform().SetPosition({0, 2, -10});
    cam = o->AddComponent<Camera>();
  }
  // Input's state is static and outlives the fixture, so the screen size set here would otherwise
  // reach later tests.
  void TearDown() override { engine::Input::Reset(); }
  engine::Engine eng;
  Camera* cam = nullptr;
};

TEST_F(CameraTest, WorldToScreenPointIsInPixelsFromTheTopLeft) {
  glm::vec3 ahead = cam->WorldToScreenPoint({0, 2, 0});
  // The point is straight ahead, so it lands in the middle: 540 / 2 = 270 and 960 / 2 = 480. The z
  // result is the distance along the view in world units, 0 - (-10) = 10, not a normalised depth.
  EXPECT_NEAR(ahead.x, 270, 1e-3);
  EXPECT_NEAR(ahead.y, 480, 1e-3);
  EXPECT_NEAR(ahead.z, 10, 1e-4);
  EXPECT_GT(cam->WorldToScreenPoint({1, 2, 0}).x, 270);  // +x is right
  EXPECT_LT(cam->WorldToScreenPoint({0, 3, 0}).y, 480);  // +y is up
  EXPECT_LT(cam->WorldToScreenPoint({0, 2, -20}).z, 0);  // behind
  // The vertical field of view spans the screen height.
  float halfHeight = 10 * std::tan(glm::radians(cam->fieldOfView * 0.5f));
  // With a 60 degree lens the half height at distance 10 is 10 * tan(30°), about 5.77, so a point
  // that far above the axis touches the top edge, y = 0.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 2 + halfHeight, 0}).y, 0, 0.01);
}

// Screen points follow every change of the camera at once: its own or a
// parent's pose, its lens and the screen.
TEST_F(CameraTest, ScreenPointsFollowTheCameraTheLensAndTheScreen) {
  auto* rig = eng.CreateObject("Rig");
  cam->transform().SetParent(&rig->transform(), true);
  const glm::vec3 target{0, 2, 0};
  glm::vec3 before = cam->WorldToScreenPoint(target);
  struct Case {
    const char* name;
    std::function<void()> change, undo;
  };
  // Each undo restores the starting value, so the cases are independent of each other and a new
  // one must do the same.
  const Case cases[] = {
      {"camera moved", [&] { cam->transform().SetPosition({1, 2, -10}); }, [&] { cam->transform().SetPosition({0, 2, -10}); }},
      {"rig moved", [&] { rig->transform().SetPosition({0, 1, 0}); }, [&] { rig->transform().SetPosition({0, 0, 0}); }},
      {"rig turned", [&] { rig->transform().SetRotation(engine::EulerDegrees({0, 5, 0})); },
       [&] { rig->transform().SetRotation(engine::EulerDegrees({0, 0, 0})); }},
      {"wider lens", [&] { cam->fieldOfView = 90; }, [&] { cam->fieldOfView = 60; }},
      {"wider screen", [] { engine::Input::SetScreenSize(720, 960); }, [] { engine::Input::SetScreenSize(540, 960); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glm::vec3 off = target + glm::vec3(1, 1, 0);  // away from the centre, so a lens change shows
    // Asking before the change matters: a result remembered from this call and not renewed would
    // make the next expectation fail.
    glm::vec3 still = cam->WorldToScreenPoint(off);
    c.change();
    EXPECT_NE(cam->WorldToScreenPoint(off), still);
    c.undo();
    // Compared exactly, without a tolerance: the same pose, lens and screen must give the same
    // floats again.
    EXPECT_EQ(cam->WorldToScreenPoint(off), still);
  }
  EXPECT_EQ(cam->WorldToScreenPoint(target), before);
}

TEST_F(CameraTest, ScreenPointsAndRaysRoundTrip) {
  engine::Ray centre = cam->ScreenPointToRay({270, 480});
  EXPECT_NEAR(glm::dot(centre.direction, glm::vec3(0, 0, 1)), 1, 1e-5);
  // Two opposite corners and one point off the centre; the third component handed to
  // ScreenToWorldPoint is the depth, which must come back as 25.
  for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(540, 960), glm::vec2(100, 700)}) {
    glm::vec3 world = cam->ScreenToWorldPoint({p.x, p.y, 25});
    glm::vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, p.x, 0.01);
    EXPECT_NEAR(back.y, p.y, 0.01);
    EXPECT_NEAR(back.z, 25, 1e-3);
  }
  // Rotated cameras too.
  cam->transform().SetRotation(engine::EulerDegrees({20, 35, 0}));
  // Every point in front of the camera on one ray projects to the same pixel, so the distance 12
  // is arbitrary and only x and y are checked.
  glm::vec3 onScreen = cam->WorldToScreenPoint(cam->ScreenPointToRay({400, 200}).GetPoint(12));
  EXPECT_NEAR(onScreen.x, 400, 0.01);
  EXPECT_NEAR(onScreen.y, 200, 0.01);
}

TEST_F(CameraTest, MainPrefersTheTaggedCamera) {
  EXPECT_EQ(Camera::Main(), cam);
  auto* other = eng.CreateObject("Other")->AddComponent<Camera>();
  // With no tag in play the greater depth wins.
  other->depth = 5;
  EXPECT_EQ(Camera::Main(), other);
  // The tag outranks depth: cam is chosen although the other camera's depth is 5.
  cam->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), cam);
  // A disabled camera is passed over even when it carries the tag.
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), other);
}

class Particles : public ::testing::Test {
 protected:
  // Turns off steady emission and lifetime variation and gives particles a life of exactly 1 s, so
  // that counts can be worked out from bursts and frames. Tests that want a rate set it
  // themselves.
  engine::ParticleSystem* Make() {
    auto* ps = eng.CreateObject("Fx")->AddComponent<engine::ParticleSystem>();
    ps->rateOverTime = 0;
    ps->lifetimeVariation = 0;
    ps->startLifetime = 1;
    return ps;
  }
  void SetUp() override { eng.SetFixedFrameTime(0.02f); }
  engine::Engine eng;
};

TEST_F(Particles, BurstRateAndLifetime) {
  auto* ps = Make();
  ps->burstCount = 12;
  ps->rateOverTime = 50;
  ps->duration = 10;
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  // Play emits the burst itself; no frame has run yet.
  EXPECT_EQ(ps->ParticleCount(), 12);
  eng.RunFrames(25);  // 0.5 s
  // 25 frames of 0.02 s at 50 a second add 25 particles, give or take one for rounding. The burst
  // is still there, since 0.5 s is half its life.
  EXPECT_NEAR(ps->ParticleCount(), 12 + 25, 1);
  // Without an argument Stop ends emission only, so playing and alive differ until the last
  // particle dies.
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());  // live particles finish their lives
  // 60 frames are 1.2 s, longer than the 1 s life of even the newest particle.
  eng.RunFrames(60);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, OneShotEndsAndLoopsRepeat) {
  auto* once = Make();
  once->looping = false;
  once->duration = 0.2f;
  once->burstCount = 5;
  auto* loop = Make();
  loop->duration = 0.2f;
  loop->burstCount = 5;
  once->Play();
  loop->Play();
  // 0.3 s passes the 0.2 s duration once: the loop has burst at 0 and at 0.2, giving 10, while the
  // one-shot stays at 5. No particle has reached the end of its 1 s life.
  eng.RunFrames(15);  // 0.3 s
  EXPECT_FALSE(once->IsPlaying());
  EXPECT_EQ(once->ParticleCount(), 5);
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_EQ(loop->ParticleCount(), 10);
}

TEST_F(Particles, CapClearAndDeterminism) {
  auto* a = Make();
  a->maxParticles = 8;
  a->Emit(20);
  EXPECT_EQ(a->ParticleCount(), 8);
  // Passing true removes the live particles at once as well as ending emission.
  a->Stop(true);
  EXPECT_EQ(a->ParticleCount(), 0);

  auto* b = Make();
  auto* c = Make();
  b->gravity = c->gravity = 1;
  b->Emit(10);
  c->Emit(10);
  eng.RunFrames(10);
  ASSERT_EQ(b->ParticleCount(), c->ParticleCount());
  // Exact equality: two systems with the same settings and calls must match particle for particle,
  // so any random spread has to repeat from one system to the next.
  for (int i = 0; i < b->ParticleCount(); ++i) EXPECT_EQ(b->Particles()[i].position, c->Particles()[i].position);
  // Gravity pulls them down; colour and size follow their lives.
  const engine::Particle& p = b->Particles()[0];
  EXPECT_LT(p.velocity.y, b->startSpeed);
  // Size runs in a straight line from startSize at age 0 to endSize at age 1; ten frames into a 1
  // s life, age is about 0.2.
  EXPECT_NEAR(b->SizeOf(p), b->startSize + (b->endSize - b->startSize) * p.age, 1e-4);
  EXPECT_LT(b->ColorOf(p).a, 1.0f);
}

TEST_F(Particles, PlayOnAwakeAndDeactivation) {
  auto* o = eng.CreateObject("Fx");
  auto* ps = o->AddComponent<engine::ParticleSystem>();
  // Set after AddComponent yet still honoured, because the system starts no earlier than the first
  // frame. Make isn't used here: its rate of 0 would leave nothing to count.
  ps->playOnAwake = true;
  eng.RunFrames(5);
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_GT(ps->ParticleCount(), 0);
  // Unlike a plain Stop, deactivating the object drops the live particles immediately, with no
  // frame in between.
  o->SetActive(false);
  EXPECT_FALSE(ps->IsAlive());
}

TEST(Font, MetricsWithoutAWindow) {
  auto font = engine::Font::Default();
  auto bold = engine::Font::Default(true);
  glm::vec2 one = font->Measure("Race", 32);
  glm::vec2 two = font->Measure("Race\nRace", 32);
  EXPECT_GT(one.x, 40);
  // The width of a text is that of its widest line, not the sum; the height grows by one line
  // height per line.
  EXPECT_FLOAT_EQ(two.x, one.x);
  EXPECT_FLOAT_EQ(two.y, 2 * one.y);
  EXPECT_FLOAT_EQ(one.y, font->LineHeight(32));
  EXPECT_NEAR(font->Measure("Race", 64).x, 2 * one.x, 1.0);
  EXPECT_GT(bold->Measure("Race", 32).x, one.x);
  EXPECT_EQ(font->Measure("", 32).x, 0);
  // Inline sprites take an em of room whether or not a sheet is given.
  float em = font->Ascent(32) + font->Descent(32);
  // Subtracting the width of the same text without the tag leaves the sprite's own advance, 1.1
  // em, where an em is ascent plus descent.
  EXPECT_NEAR(font->Measure("<sprite=3> Ann", 32).x - font->Measure(" Ann", 32).x, em * 1.1f, 0.01);
  // Broken markup is text.
  EXPECT_GT(font->Measure("<sprite=x>", 32).x, em * 2);
  // UTF-8 and trailing spaces.
  EXPECT_GT(font->Measure("Zoë", 32).x, font->Measure("Zo", 32).x);
  // Trailing spaces add nothing to the width, which keeps centred and right-aligned text in place.
  EXPECT_FLOAT_EQ(font->Measure("Race  ", 32).x, one.x);
}

TEST(Font, LayoutWrapsAtSpacesAndPlacesSprites) {
  auto font = engine::Font::Default();
  float width = font->Measure("one two", 24).x;
  // One pixel more than "one two" needs, so "three" has to wrap. The space at the break isn't
  // counted, which is why the first line's width equals the plain measure.
  engine::TextLayout l = font->Layout("one two three", 24, width + 1);
  ASSERT_EQ(l.lineWidths.size(), 2u);
  EXPECT_FLOAT_EQ(l.lineWidths[0], width);
  EXPECT_EQ(l.glyphs.back().line, 1);
  auto sheet = engine::SpriteSheet::Stripes(48, 32, {{{engine::Color::White()}, true}, {{engine::Color::Black()}, true}});
  engine::TextLayout s = font->Layout("<sprite=1> Bo", 24, 0, sheet.get());
  ASSERT_FALSE(s.glyphs.empty());
  EXPECT_EQ(s.glyphs[0].sprite, 1);
  float em = font->Ascent(24) + font->Descent(24);
  // rect.z is the glyph's width: with a sheet it takes the cell's proportions, 48 / 32 = 1.5 em.
  EXPECT_NEAR(s.glyphs[0].rect.z, em * 1.5f, 1e-3);  // the cell's 3:2 shape
}

TEST(Font, MissingFileIsAContentError) {
  EXPECT_THROW(engine::Font::LoadFile("/nonexistent/font.ttf"), engine::ContentError);
  // A text file rather than a font. Where it doesn't exist the error is the same as above, so the
  // expectation holds either way.
  EXPECT_THROW(engine::Font::LoadFile("/etc/hostname"), engine::ContentError);
}

TEST(Draw2D, ListStartsOverEachFrameEvenWithoutARenderer) {
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  eng.Frame();
  engine::Draw2D::Rect({0, 0, 10, 10}, engine::Color::White());
  // A clip applies to items added after it; the rectangle already in the list keeps none.
  engine::Draw2D::SetClip({0, 0, 5, 5});
  engine::Draw2D::Text({.text = "hi"});
  ASSERT_EQ(engine::Draw2D::Items().size(), 2u);
  EXPECT_FALSE(engine::Draw2D::Items()[0].clip.enabled);
  EXPECT_TRUE(engine::Draw2D::Items()[1].clip.enabled);
  eng.Frame();
  EXPECT_TRUE(engine::Draw2D::Items().empty());
  engine::Draw2D::Rect({0, 0, 10, 10}, engine::Color::White());
  // The frame cleared the clip along with the list, so a clip left set can't spill into the next
  // frame.
  EXPECT_FALSE(engine::Draw2D::Items()[0].clip.enabled);
}

TEST(Draw2D, PlacedTextFollowsAlignment) {
  engine::TextRun2D run;
  run.text = "GO";
  run.rect = {100, 50, 300, 80};
  run.size = 40;
  glm::vec4 first[3];
  for (auto a : {engine::TextAlign::Left, engine::TextAlign::Center, engine::TextAlign::Right}) {
    run.align = a;
    // Indexed by the enum's value: the checks below rely on Left, Center and Right being 0, 1 and
    // 2.
    first[static_cast<int>(a)] = engine::Draw2D::PlaceText(run).glyphs[0].rect;
  }
  float width = engine::Font::Default()->Measure("GO", 40).x;
  // Differences from the left-aligned position cancel the glyph's own side bearing. Centring moves
  // the text by half the spare width, right alignment by all of it.
  EXPECT_NEAR(first[1].x - first[0].x, (300 - width) / 2, 0.01);
  EXPECT_NEAR(first[2].x - first[0].x, 300 - width, 0.01);
  EXPECT_GT(first[0].y, 50);
  // The rect is x, y, width, height, so its bottom edge is 50 + 80 = 130.
  EXPECT_LT(first[0].y + first[0].w, 130);
}

TEST(Sprites, GeneratedImagesAndSheets) {
  auto circle = engine::Texture::Circle(32);
  EXPECT_EQ(circle->GetPixel(16, 16).a, 1.0f);
  EXPECT_EQ(circle->GetPixel(0, 0).a, 0.0f);
  auto ring = engine::Texture::Ring(32, 4);
  EXPECT_EQ(ring->GetPixel(16, 16).a, 0.0f);  // hollow
  EXPECT_EQ(ring->GetPixel(16, 1).a, 1.0f);
  auto star = engine::Texture::Star(64);
  EXPECT_EQ(star->GetPixel(32, 34).a, 1.0f);
  EXPECT_EQ(star->GetPixel(32, 60).a, 0.0f);  // between the lower points
  auto rounded = engine::Texture::RoundedRect(64, 32, 12);
  EXPECT_EQ(rounded->GetPixel(0, 0).a, 0.0f);
  // The top edge is straight between the two 12 pixel corners, so its middle is filled.
  EXPECT_EQ(rounded->GetPixel(32, 0).a, 1.0f);
  auto sheet = engine::LoadSpriteSheet(engine::Json::parse(R"({
      "generate": "stripes", "cellSize": [30, 20],
      "cells": [{"colors": ["#ff0000", "#ffffff", "#0000ff"]},
                {"colors": ["#000000", "#ffcc00"], "vertical": false}]})"),
                                       "sprites/flags.json");
  ASSERT_EQ(sheet->Count(), 2);
  engine::Sprite french = sheet->Cell(0);
  EXPECT_EQ(french.Size(), glm::vec2(30, 20));
  // Takes x and y from the cell's own corner and adds the cell's place in the shared texture.
  auto px = [&](const engine::Sprite& s, int x, int y) {
    return sheet->texture->GetPixel(static_cast<int>(s.rect.x) + x, static_cast<int>(s.rect.y) + y);
  };
  // Three upright stripes share 30 pixels, 10 each: x = 2 falls in the first and x = 28 in the
  // third.
  EXPECT_EQ(px(french, 2, 10), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(px(french, 28, 10), (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(px(sheet->Cell(1), 15, 18).b, 0.0f);
  // Two cells make 0 and 1 the valid indices. A bad index has its own error type; bad content, as
  // below, is a ContentError.
  EXPECT_THROW(sheet->Cell(2), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(engine::LoadSprite(engine::Json::parse(R"({"texture": "textures/nope.png"})"), "sprites/a.json"),
               engine::ContentError);
  EXPECT_THROW(engine::LoadSprite(engine::Json::parse(R"({"generate": "hexagon"})"), "sprites/a.json"),
               engine::ContentError);
}

TEST(Sprites, PixelArtFromRowsOfText) {
  // Each character becomes a 2 by 2 block, so three columns and two rows give 6 by 4 pixels.
  // Palette entries may be hex strings or arrays of components.
  auto icon = engine::LoadSprite(engine::Json::parse(R"({"generate": "pixels", "scale": 2,
      "palette": {"#": "#ffffff", "o": [1, 0, 0, 1]}, "rows": ["#.o", "##"]})"),
                                 "sprites/icon.json");
  ASSERT_NE(icon->texture, nullptr);
  EXPECT_EQ(icon->texture->Width(), 6) << "the widest row, scaled";
  EXPECT_EQ(icon->texture->Height(), 4);
  EXPECT_EQ(icon->texture->GetPixel(1, 1), engine::Color::White());
  EXPECT_EQ(icon->texture->GetPixel(2, 0).a, 0.0f) << "outside the palette: clear";
  EXPECT_EQ(icon->texture->GetPixel(5, 1), (engine::Color{1, 0, 0, 1}));
  // Pixel (5, 3) is column 5 / 2 = 2 of row 3 / 2 = 1, and "##" has only columns 0 and 1.
  EXPECT_EQ(icon->texture->GetPixel(5, 3).a, 0.0f) << "past a short row: clear";
  // No rows, a palette key of two characters and a scale of 0 are each refused with an error.
  for (const char* bad : {R"({"generate": "pixels", "rows": []})",
                          R"({"generate": "pixels", "rows": ["#"], "palette": {"##": "#fff"}})",
                          R"({"generate": "pixels", "rows": ["#"], "palette": {"#": "#ffffff"}, "scale": 0})"})
    EXPECT_THROW(engine::LoadSprite(engine::Json::parse(bad), "sprites/bad.json"), engine::ContentError) << bad;
}

TEST(Headless, SceneRunsWithoutARenderSystem) {
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  rendertest::Scene s = rendertest::Build(eng);
  for (int i = 0; i < 10; ++i) {
    // Drawn again on every pass because Frame empties the Draw2D list.
    rendertest::DrawHud();
    eng.Frame();
  }
  // FindSubsystem can answer null, whereas Subsystem hands back a reference.
  EXPECT_EQ(eng.FindSubsystem<engine::RenderSystem>(), nullptr);
  EXPECT_EQ(engine::RenderSystem::Current(), nullptr);
  EXPECT_GT(s.sparks->ParticleCount(), 0);
  EXPECT_GE(engine::MeshRenderer::All().size(), 40u);
  // A recolour without a renderer still reaches this racer alone; the other
  // racer keeps the material they share.
  const engine::Color blue{0, 0, 1, 1};
  // Held before the recolour, as the yardstick for both the old colour and the search for the
  // other racer.
  std::shared_ptr<const engine::Material> shared = s.racerBody->sharedMaterials[0];
  const engine::Color before = shared->GetColor("_Color1");
  // GetMaterial gives this renderer a material of its own to change, and MaterialAt then reads the
  // one in effect; the shared material stays as it was.
  s.racerBody->GetMaterial(0).SetColor("_Color1", blue);
  eng.Frame();
  EXPECT_EQ(s.racerBody->MaterialAt(0)->GetColor("_Color1"), blue);
  EXPECT_EQ(shared->GetColor("_Color1"), before);
  int others = 0;
  for (engine::MeshRenderer* r : engine::MeshRenderer::All())
    if (r != s.racerBody && r->MaterialCount() > 0 && r->sharedMaterials[0] == shared) {
      ++others;
      EXPECT_EQ(r->MaterialAt(0)->GetColor("_Color1"), before);
    }
  // Without this count the loop would also pass if no other renderer used the material.
  EXPECT_EQ(others, 1);
  // A render system that never opened draws nothing and fails politely.
  engine::RenderSystem closed;
  EXPECT_EQ(closed.ReadPixels(), nullptr);
  EXPECT_FALSE(closed.Screenshot("/tmp/never.png"));
}

}  // namespace
