/*
 * Checks what the UI hands to the 2D draw list: item order, pixel rectangles, text sizes and when
 * nothing is drawn. Each test builds its widgets on the fixture's canvas, runs one engine frame at
 * a time and compares the items that frame left in Draw2D. The screen is half the reference size,
 * so expected pixels are canvas units halved.
 */
#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"

using engine::DrawItem2D;
using engine::PointerEvent;
using uitest::UiFixture;

namespace {

struct PaintTest : UiFixture {
  PaintTest() {
    engine::Input::SetScreenSize(540, 960);  // scale 0.5
    Ui().paintWithoutRenderer = true;
  }
  // Clears the shared draw list first, so the result holds this frame's items and none left from
  // an earlier one.
  std::vector<DrawItem2D> Frame() {
    engine::Draw2D::Clear();
    eng.Frame();
    return engine::Draw2D::Items();
  }
};

TEST_F(PaintTest, HierarchyOrderInPixelsWithFillAndText) {
  engine::Log::Capture quiet;  // the sheetless sprite warning is not what this checks
  auto* bar = BoxAt("Bar", {540, 100}, {800, 40});
  auto* fill = bar->gameObject().AddComponent<engine::UiImage>();
  fill->fillMethod = engine::UiFill::Horizontal;
  fill->SetFillAmount(1.5f);  // clamped
  auto* tag = BoxAt("Tag", {200, 50}, {200, 40}, &bar->transform())->gameObject().AddComponent<engine::UiLabel>();
  tag->SetText("<sprite=1> Mika");
  tag->fontSize = 30;
  auto* hidden = BoxAt("Hidden", {0, 0}, {10, 10})->gameObject().AddComponent<engine::UiImage>();
  hidden->gameObject().SetActive(false);

  auto items = Frame();
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].kind, DrawItem2D::Kind::Quad);
  // The bar spans 140 to 940 by 80 to 120 in canvas units, which halves to x 70, y 40, 400 wide
  // and 20 tall.
  EXPECT_EQ(items[0].quad.rect, glm::vec4(70, 40, 400, 20));
  EXPECT_EQ(items[0].quad.fill, engine::FillMethod::Horizontal);
  EXPECT_EQ(items[0].quad.fillAmount, 1.0f);
  ASSERT_EQ(items[1].kind, DrawItem2D::Kind::Text);
  EXPECT_EQ(items[1].text.text, "<sprite=1> Mika");
  EXPECT_EQ(items[1].text.size, 15);
  EXPECT_EQ(items[1].text.rect, glm::vec4(120, 55, 100, 20));  // centred 200, 50 units from the bar's corner

  bar->transform().SetLocalScale({1.5f, 1.5f, 1});  // a pop: the text grows with its bar
  items = Frame();
  ASSERT_EQ(items.size(), 2u);
  // 30 units at canvas scale 0.5 give 15 px, and the bar's own scale of 1.5 makes that 22.5.
  EXPECT_EQ(items[1].text.size, 22.5f);

  fill->SetFillAmount(0);  // an empty bar draws nothing
  EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(PaintTest, JoystickDrawsRingAndKnobOnlyWhileHeldAndVisible) {
  auto* stick = Box("Stick", {0, 0.4f}, {1, 1}, {0, 0}, {0, 0})->gameObject().AddComponent<engine::Joystick>();
  EXPECT_TRUE(Frame().empty());
  Push(PointerEvent::Type::Down, {200, 700}, 1);
  Push(PointerEvent::Type::Move, {300, 700}, 1);  // 200 units: full deflection right
  auto items = Frame();
  ASSERT_EQ(items.size(), 2u);
  glm::vec4 ring = items[0].quad.rect, knob = items[1].quad.rect;
  EXPECT_EQ(glm::vec2(ring.x + ring.z / 2, ring.y + ring.w / 2), glm::vec2(200, 700));
  EXPECT_EQ(ring.z, stick->radius);  // 2 * radius units at half scale
  // Full deflection puts the knob one radius from the ring's centre in canvas units, so half that
  // number in pixels.
  EXPECT_EQ(glm::vec2(knob.x + knob.z / 2, knob.y + knob.w / 2), glm::vec2(200 + stick->radius / 2, 700));
  stick->Hide();
  EXPECT_TRUE(Frame().empty());
  // Hiding stops the drawing but not the input: the held stick still reads full right.
  EXPECT_EQ(stick->Horizontal(), 1);
  // Hidden at rest, shown under the finger.
  stick->drawWhileHeld = true;
  EXPECT_EQ(Frame().size(), 2u);
  Push(PointerEvent::Type::Up, {300, 700}, 1);
  EXPECT_TRUE(Frame().empty());
}

}  // namespace
