/*
 * Checks an on-screen joystick that reads as a direction with each axis from -1 to 1. The place
 * where a finger goes down becomes the centre, and later moves are measured from there, divided by
 * the radius and clamped. The fixture lays the stick over the lower part of the screen, and Step
 * sends one pointer event and runs a frame so that it takes effect. Keys and a controller's stick
 * give the same reading while no finger holds it. The remaining tests cover which finger counts
 * and what hiding, deactivation and the dead zone do.
 */
#include "UiFixture.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"

using engine::Key;
using engine::PointerEvent;
using uitest::UiFixture;

namespace {

struct JoystickTest : UiFixture {
  JoystickTest() {
    // The lower 60% of the screen steers.
    stick = Box("Stick", {0, 0.4f}, {1, 1}, {0, 0}, {0, 0})->gameObject().AddComponent<engine::Joystick>();
    // With 150 units to full deflection, the offsets below are easy to turn into shares: 75 is one
    // half.
    stick->radius = 150;
  }
  // The id stands for the finger, so two steps with different ids are two fingers down together.
  void Step(PointerEvent::Type type, glm::vec2 at, int id = 1) {
    Push(type, at, id);
    eng.Frame();
  }
  // Compares with a small margin, since clamping a diagonal goes through a square root.
  static void ExpectDirection(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  }
  engine::Joystick* stick = nullptr;
};

TEST_F(JoystickTest, DragFromWhereTheFingerWentDownClampedToTheRadius) {
  Step(PointerEvent::Type::Down, {500, 1500});
  ASSERT_TRUE(stick->IsHeld());
  // Going down only sets the centre, so there is no direction yet.
  ExpectDirection(stick->Direction(), {0, 0});
  struct Case {
    glm::vec2 at;
    glm::vec2 direction;
  } cases[] = {
      {{575, 1500}, {0.5f, 0}},      // half the radius to the right
      {{500, 1350}, {0, 1}},         // up is positive
      {{200, 1500}, {-1, 0}},        // twice the radius: clamped
      {{800, 1800}, {0.70710678f, -0.70710678f}},  // diagonal, clamped to length 1
      {{500, 100}, {0, 1}},          // dragged out of the region: still this finger's
  };
  // The moves share one press, and each is measured from (500, 1500), not from the move before.
  // For (800, 1800) the offset (300, 300) is cut to length 1, and Y changes sign because the
  // screen counts downward.
  for (const Case& c : cases) {
    Step(PointerEvent::Type::Move, c.at);
    ExpectDirection(stick->Direction(), c.direction);
  }
  Step(PointerEvent::Type::Up, {500, 100});
  EXPECT_FALSE(stick->IsHeld());
  ExpectDirection(stick->Direction(), {0, 0});
}

TEST_F(JoystickTest, RadiusIsInCanvasUnitsWhateverTheScreen) {
  engine::Input::SetScreenSize(540, 960);  // scale 0.5: 75 pixels are 150 units
  Step(PointerEvent::Type::Down, {200, 700});
  // 37.5 pixels at scale 0.5 are 75 units, half the radius of 150. Taken as pixels they would read
  // 0.25.
  Step(PointerEvent::Type::Move, {237.5f, 700});
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
}

TEST_F(JoystickTest, OnlyTheLowerRegionAndOneFingerSteer) {
  // The region starts at 0.4 of the height, which is 768 on a canvas 1920 tall, so y = 400 is
  // above it.
  Step(PointerEvent::Type::Down, {500, 400});  // upper part of the screen
  EXPECT_FALSE(stick->IsHeld());
  // A press that began outside must not start steering later, however far it moves.
  Step(PointerEvent::Type::Move, {800, 400});
  EXPECT_EQ(stick->Horizontal(), 0);
  Step(PointerEvent::Type::Up, {800, 400});

  Step(PointerEvent::Type::Down, {500, 1500}, 1);
  Step(PointerEvent::Type::Down, {900, 1500}, 2);  // a second finger is not the stick's
  Step(PointerEvent::Type::Move, {100, 1500}, 2);
  EXPECT_EQ(stick->Horizontal(), 0);
  Step(PointerEvent::Type::Up, {100, 1500}, 2);
  // The second finger's release must not let go for the first.
  EXPECT_TRUE(stick->IsHeld());
}

TEST_F(JoystickTest, ButtonsOverTheRegionTakeTheirPresses) {
  // The button covers y 1600..1800, well inside the stick's region, so both lie under the tap.
  auto* r = BoxAt("Switch", {540, 1700}, {200, 200});
  r->gameObject().AddComponent<engine::UiImage>();
  auto* button = r->gameObject().AddComponent<engine::UiButton>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Tap({540, 1700});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(stick->IsHeld());
}

TEST_F(JoystickTest, ArrowKeysSteerWhileNoFingerIsDown) {
  struct Case {
    bool left, right;
    float x;
  } cases[] = {{false, false, 0}, {true, false, -1}, {false, true, 1}, {true, true, 0}};
  for (const Case& c : cases) {
    // Keys are read when the direction is asked for; no frame has to run in between.
    engine::Input::SetKey(Key::Left, c.left);
    engine::Input::SetKey(Key::Right, c.right);
    EXPECT_EQ(stick->Horizontal(), c.x) << c.left << c.right;
  }
  // Held Left, but a finger is down and dragged right: the finger wins.
  engine::Input::SetKey(Key::Left, true);
  engine::Input::SetKey(Key::Right, false);
  Step(PointerEvent::Type::Down, {500, 1500});
  // The finger has not moved yet and already overrides the key, which alone would give -1.
  EXPECT_EQ(stick->Horizontal(), 0);
  Step(PointerEvent::Type::Move, {650, 1500});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);
  Step(PointerEvent::Type::Up, {650, 1500});
  // Left is still held, so the keys take over again as soon as the finger is gone.
  EXPECT_EQ(stick->Horizontal(), -1);
}

// A controller's stick adds to the keys, each axis held to -1..1, and pad
// buttons count as keys without undoing the keyboard's.
TEST_F(JoystickTest, ControllerStickSteersBesideTheKeys) {
  engine::Input::SetPadStick({0.4f, -0.2f});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.4f);
  EXPECT_FLOAT_EQ(stick->Vertical(), -0.2f);
  engine::Input::SetKey(Key::Right, true);
  // Key and stick add up to 1.4, which is held to 1.
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1.0f);
  engine::Input::SetKey(Key::Right, false);
  engine::Input::SetPadStick({0.0f, 0.0f});
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  // Both sources press Enter. Releasing it on the keyboard leaves the controller's press standing,
  // and the key is up only when both have let go.
  engine::Input::SetKey(Key::Enter, true);
  engine::Input::SetPadKey(Key::Enter, true);
  engine::Input::SetKey(Key::Enter, false);
  EXPECT_TRUE(engine::Input::GetKey(Key::Enter));
  engine::Input::SetPadKey(Key::Enter, false);
  EXPECT_FALSE(engine::Input::GetKey(Key::Enter));
}

TEST_F(JoystickTest, HiddenStickKeepsSteeringUnlessItMayNot) {
  stick->Hide();
  Step(PointerEvent::Type::Down, {500, 1500});
  Step(PointerEvent::Type::Move, {650, 1500});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);  // only its picture is gone

  // Changing the setting alone is not what is tested: Hide is called again on a stick already
  // hidden, and has to drop the finger it still holds.
  stick->inputWhileHidden = false;
  stick->Hide();  // now it lets go and reads zero
  EXPECT_FALSE(stick->IsHeld());
  EXPECT_EQ(stick->Horizontal(), 0);
  engine::Input::SetKey(Key::Right, true);
  // The keys are shut out as well, not just the finger.
  EXPECT_EQ(stick->Horizontal(), 0);
  Step(PointerEvent::Type::Up, {650, 1500});
  // A new press is refused too while the stick is hidden.
  Step(PointerEvent::Type::Down, {500, 1500});
  EXPECT_FALSE(stick->IsHeld());

  stick->Show();
  // Right has been held all along, so it counts again once the stick is shown.
  EXPECT_EQ(stick->Horizontal(), 1);
}

TEST_F(JoystickTest, DeactivatedStickReadsZeroAndForgetsTheFinger) {
  Step(PointerEvent::Type::Down, {500, 1500});
  Step(PointerEvent::Type::Move, {650, 1500});
  stick->gameObject().SetActive(false);
  EXPECT_EQ(stick->Horizontal(), 0);
  stick->gameObject().SetActive(true);
  EXPECT_FALSE(stick->IsHeld());
  // If the finger were still remembered, 150 units to the left of its start would read -1.
  Step(PointerEvent::Type::Move, {350, 1500});  // the old finger no longer steers it
  EXPECT_EQ(stick->Horizontal(), 0);
}

TEST_F(JoystickTest, DeadZoneReadsZeroBelowItsShare) {
  stick->deadZone = 0.2f;
  Step(PointerEvent::Type::Down, {500, 1500});
  Step(PointerEvent::Type::Move, {525, 1500});  // 1/6 of the radius
  // 25 / 150 is about 0.17, below the dead zone of 0.2.
  EXPECT_EQ(stick->Horizontal(), 0);
  Step(PointerEvent::Type::Move, {560, 1500});
  // 60 / 150 = 0.4 comes through unchanged. The reading is not stretched to start from zero at the
  // edge of the dead zone, which would give 0.25.
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.4f);
}

}  // namespace
