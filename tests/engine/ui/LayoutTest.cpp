#include <cmath>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/UiImage.h"

using engine::UiBox;
using uitest::UiFixture;

namespace {

struct LayoutTest : UiFixture {};

TEST_F(LayoutTest, CanvasScaleFollowsWidthHeightOrABlend) {
  struct Case {
    glm::ivec2 screen;
    float match;
    float scale;
    bool fitWidth = false;
  } cases[] = {
      {{1080, 1920}, 0.0f, 1.0f},  {{540, 960}, 0.0f, 0.5f},
      {{720, 1920}, 0.0f, 2.0f / 3}, {{720, 1920}, 1.0f, 1.0f},
      // Twice as wide and half as tall meets in the middle.
      {{2160, 960}, 0.5f, 1.0f},
      // Fitting the width: a phone taller than 9:16 keeps the whole
      // reference width (the blend alone would cut its sides); the
      // reference shape and wider screens are left as the blend has them.
      {{450, 1050}, 0.5f, 450.0f / 1080, true}, {{540, 960}, 0.5f, 0.5f, true},
      {{720, 960}, 0.5f, std::sqrt(720.0f / 1080 * 960.0f / 1920), true},
  };
  for (const Case& c : cases) {
    engine::Input::SetScreenSize(c.screen.x, c.screen.y);
    canvas->match = c.match;
    canvas->fitWidth = c.fitWidth;
    EXPECT_NEAR(canvas->Scale(), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    EXPECT_NEAR(canvas->Size().x * canvas->Scale(), c.screen.x, 1e-3f);
    if (c.fitWidth) {
      EXPECT_GE(canvas->Size().x, 1080 - 1e-2f);
    }
  }
}

TEST_F(LayoutTest, AnchoredRectanglesAtTwoScreenSizes) {
  // The lower 60% of the screen, a 300x120 box 40 units below the top
  // centre, and a child that fills that box less 10 units of padding.
  auto* lower = Box("Lower", {0, 0.4f}, {1, 1}, {0, 0}, {0, 0});
  auto* top = Box("Top", {0.5f, 0}, {0.5f, 0}, {0, 40}, {300, 120});
  top->pivot = {0.5f, 0};
  auto* inner = Box("Inner", {0, 0}, {1, 1}, {0, 0}, {-20, -20}, &top->transform());

  EXPECT_EQ(lower->ScreenBox(), (UiBox{{0, 768}, {1080, 1920}}));
  EXPECT_EQ(top->ScreenBox(), (UiBox{{390, 40}, {690, 160}}));
  EXPECT_EQ(inner->ScreenBox(), (UiBox{{400, 50}, {680, 150}}));

  engine::Input::SetScreenSize(540, 960);  // half size: everything halves
  EXPECT_EQ(lower->ScreenBox(), (UiBox{{0, 384}, {540, 960}}));
  EXPECT_EQ(top->ScreenBox(), (UiBox{{195, 20}, {345, 80}}));
  EXPECT_EQ(inner->ScreenBox(), (UiBox{{200, 25}, {340, 75}}));
  EXPECT_EQ(inner->CanvasBox(), (UiBox{{400, 50}, {680, 150}}));  // canvas units stay put
}

// The banner's strip stays free: the canvas ends reserveBottom canvas units
// above the screen's bottom edge, at any scale, and anchors follow its edge.
TEST_F(LayoutTest, AReservedBottomStripIsLeftFree) {
  auto* lower = Box("Lower", {0, 0.4f}, {1, 1}, {0, 0}, {0, 0});
  auto* footer = Box("Footer", {0, 1}, {1, 1}, {0, 0}, {0, 100});
  footer->pivot = {0.5f, 1};  // its bottom edge on the canvas's
  canvas->reserveBottom = 150;
  EXPECT_EQ(lower->ScreenBox(), (UiBox{{0, 708}, {1080, 1770}}));
  EXPECT_EQ(footer->ScreenBox(), (UiBox{{0, 1670}, {1080, 1770}}));
  engine::Input::SetScreenSize(540, 960);  // half the scale: 75 pixels free
  EXPECT_EQ(lower->ScreenBox(), (UiBox{{0, 354}, {540, 885}}));
  EXPECT_EQ(footer->ScreenBox(), (UiBox{{0, 835}, {540, 885}}));
  canvas->reserveBottom = -40;  // nothing to reserve: the whole screen
  EXPECT_EQ(footer->ScreenBox(), (UiBox{{0, 910}, {540, 960}}));
}

TEST_F(LayoutTest, TransformScaleScalesTheSubtreeAboutThePivot) {
  auto* panel = BoxAt("Panel", {500, 500}, {200, 100});
  auto* icon = BoxAt("Icon", {50, 25}, {20, 20}, &panel->transform());  // a quarter in from the top left
  auto* fill = Box("Fill", {0, 0}, {1, 1}, {0, 0}, {-10, -10}, &panel->transform());
  panel->transform().SetLocalScale({2, 2, 1});
  EXPECT_EQ(panel->ScreenBox(), (UiBox{{300, 400}, {700, 600}}));
  EXPECT_EQ(icon->ScreenBox(), (UiBox{{380, 430}, {420, 470}}));
  EXPECT_EQ(fill->ScreenBox(), (UiBox{{310, 410}, {690, 590}}));
  EXPECT_EQ(icon->LossyScale(), glm::vec2(2, 2));

  icon->SetScreenPosition({600, 500});  // placing by screen point still lands there
  EXPECT_EQ(icon->ScreenPosition(), glm::vec2(600, 500));
  panel->transform().SetLocalScale({0, 0, 1});  // popped down to nothing: no room, no hits
  EXPECT_FALSE(icon->ContainsScreenPoint({600, 500}));
}

TEST_F(LayoutTest, ScreenPositionRoundTripsThroughTheCanvasScale) {
  engine::Input::SetScreenSize(540, 960);
  auto* parent = Box("Panel", {0, 0}, {1, 1}, {0, 0}, {-100, -100});
  auto* coin = BoxAt("Coin", {0, 0}, {64, 64}, &parent->transform());
  coin->SetScreenPosition({123, 456});
  EXPECT_NEAR(coin->ScreenPosition().x, 123, 1e-3f);
  EXPECT_NEAR(coin->ScreenPosition().y, 456, 1e-3f);
  EXPECT_NEAR(coin->ScreenBox().Size().x, 32, 1e-3f);
}

// A button with a least size in points keeps a finger's size where the
// canvas would shrink it (a phone held sideways, a small window), grows
// about its pivot with what is on it, and is left alone where it is big
// enough already.
TEST_F(LayoutTest, ALeastSizeInPointsKeepsAFingersSize) {
  canvas->match = 0.5f;
  canvas->fitWidth = true;
  auto* button = Box("Pause", {1, 0}, {1, 0}, {-40, 300}, {140, 140});
  button->pivot = {1, 0};
  button->minPoints = 48;
  auto* bar = BoxAt("Bar", {70, 70}, {24, 66}, &button->transform());
  struct Case {
    glm::ivec2 screen;
    float pixelsPerPoint;
    float side;  // pixels
  } cases[] = {
      {{1080, 1920}, 1, 140},                               // scale 1: big enough
      {{780, 1688}, 2, 140 * 780.0f / 1080},                // an upright phone: 50 points already
      {{585, 780}, 2, 96},                                  // the same phone sideways: 33 points, grown to 48
      {{540, 960}, 3, 144},                                 // a dense small screen
      {{270, 480}, 1, 48},
  };
  for (const Case& c : cases) {
    engine::Input::SetScreenSize(c.screen.x, c.screen.y);
    engine::Input::SetPixelsPerPoint(c.pixelsPerPoint);
    const float scale = canvas->Scale();
    const UiBox box = button->ScreenBox();
    EXPECT_NEAR(box.Size().x, c.side, 0.01f) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(box.Size().y, c.side, 0.01f) << c.screen.x << "x" << c.screen.y;
    // The pivot corner stays where the layout puts it.
    EXPECT_NEAR(box.max.x, c.screen.x - 40 * scale, 0.01f);
    EXPECT_NEAR(box.min.y, 300 * scale, 0.01f);
    EXPECT_NEAR(bar->ScreenBox().Size().y, 66 * c.side / 140, 0.01f);
    EXPECT_NEAR(bar->ScreenBox().Center().x, box.Center().x, 0.01f);
  }
  engine::Input::SetPixelsPerPoint(1);
}

}  // namespace

namespace {

struct WorldCanvasTest : UiFixture {};

TEST_F(WorldCanvasTest, FollowsItsObjectOnScreenAndHidesBehindTheCamera) {
  auto* camObject = eng.CreateObject("Camera");
  camObject->AddComponent<engine::Camera>();
  auto* racer = eng.CreateObject("Racer");
  auto* tagCanvas = eng.CreateObject("Tag", &racer->transform())->AddComponent<engine::Canvas>();
  tagCanvas->followWorld = true;
  tagCanvas->worldBoxSize = {400, 100};
  auto* label = Box("Name", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &tagCanvas->transform());

  racer->transform().SetPosition({0, 0, 10});  // straight ahead: the screen's centre
  tagCanvas->RefreshPlacement();
  EXPECT_TRUE(tagCanvas->IsShown());
  EXPECT_EQ(label->ScreenBox(), (UiBox{{340, 910}, {740, 1010}}));
  engine::Input::SetScreenSize(540, 960);  // half the pixels, half the tag, still centred
  EXPECT_EQ(label->ScreenBox(), (UiBox{{170, 455}, {370, 505}}));
  ASSERT_EQ(Ui().Canvases().size(), 2u);

  racer->transform().SetPosition({0, 0, -10});
  tagCanvas->RefreshPlacement();
  EXPECT_FALSE(tagCanvas->IsShown());
  EXPECT_EQ(Ui().Canvases().size(), 1u);  // neither drawn nor hit
}


TEST_F(WorldCanvasTest, AKeptOnScreenTagSlidesInsideTheEdgesAndFadesAsAWhole) {
  auto* camObject = eng.CreateObject("Camera");
  camObject->AddComponent<engine::Camera>();
  auto* racer = eng.CreateObject("Racer");
  auto* tagCanvas = eng.CreateObject("Tag", &racer->transform())->AddComponent<engine::Canvas>();
  tagCanvas->followWorld = true;
  tagCanvas->worldBoxSize = {400, 100};
  tagCanvas->keepOnScreen = true;
  tagCanvas->screenMargin = 20;
  auto* plate = Box("Plate", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &tagCanvas->transform());
  plate->gameObject().AddComponent<engine::UiImage>()->color = {1, 0, 0, 0.8f};

  struct Case {
    glm::vec3 at;
    UiBox box;
  };
  // Near the centre it sits where its racer is; toward an edge it stops a
  // margin short of it, on each side and each axis.
  for (Case c : {Case{{0, 0, 10}, {{340, 910}, {740, 1010}}}, Case{{-3, 0, 10}, {{20, 910}, {420, 1010}}},
                 Case{{3, 0, 10}, {{660, 910}, {1060, 1010}}}, Case{{0, 5.5f, 10}, {{340, 20}, {740, 120}}},
                 Case{{0, -5.5f, 10}, {{340, 1800}, {740, 1900}}}}) {
    racer->transform().SetPosition(c.at);
    tagCanvas->RefreshPlacement();
    EXPECT_TRUE(tagCanvas->IsShown());
    EXPECT_EQ(plate->ScreenBox(), c.box) << c.at.x << ", " << c.at.y;
  }
  racer->transform().SetPosition({-5.7f, 0, 10});  // its racer off the side of the screen
  tagCanvas->RefreshPlacement();
  EXPECT_FALSE(tagCanvas->IsShown());
  racer->transform().SetPosition({0, 0, 10});
  tagCanvas->RefreshPlacement();
  tagCanvas->alpha = 0.5f;
  Ui().Paint();
  ASSERT_FALSE(engine::Draw2D::Items().empty());
  EXPECT_FLOAT_EQ(engine::Draw2D::Items().back().quad.color.a, 0.4f);
  tagCanvas->alpha = 0.0f;
  engine::Draw2D::Clear();
  Ui().Paint();
  EXPECT_TRUE(engine::Draw2D::Items().empty()) << "faded out: nothing drawn";
}

}  // namespace
