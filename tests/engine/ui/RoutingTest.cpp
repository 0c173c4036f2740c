/*
 * Checks which widget a pointer event reaches and what a button makes of it. The tests lay buttons
 * out on the fixture's canvas, then either ask the UI system directly what lies under a point, or
 * push pointer events and run a frame so that they are routed and clicks, pressed state and tints
 * follow. The screen is at scale 1, so screen points and canvas units are the same numbers.
 */
#include <functional>

#include "UiFixture.h"
#include "engine/core/Template.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"

using engine::PointerEvent;
using uitest::UiFixture;

namespace {

// A content-side listener: counts calls of a method bound by name.
class UiTestListener : public engine::Component {
 public:
  // Read by the test to see how often the bound click arrived.
  int calls = 0;
  void Count() { ++calls; }
  // Publishes Count under a string, which is what lets the "method" entry in the template's JSON
  // find it.
  static void Describe(engine::TypeBuilder<UiTestListener>& t) { t.Method("Count", &UiTestListener::Count); }
};
// Without the registration the template could not create this component from its type name.
RACER_REGISTER_COMPONENT(UiTestListener);

struct RoutingTest : UiFixture {
  // The image gives the button a graphic to be hit and tinted, and it is added before the button
  // itself.
  engine::UiButton* Button(const char* name, glm::vec2 center, glm::vec2 size, engine::Transform* parent = nullptr) {
    auto* r = BoxAt(name, center, size, parent);
    r->gameObject().AddComponent<engine::UiImage>();
    return r->gameObject().AddComponent<engine::UiButton>();
  }
};

TEST_F(RoutingTest, PressGoesToTheTopmostHandlerInDrawOrder) {
  auto* back = Button("Back", {500, 500}, {400, 400});
  auto* front = Button("Front", {500, 500}, {100, 100});  // later sibling: drawn on top
  auto* child = Button("Child", {0, 0}, {50, 50}, &back->transform());  // a child of Back, at Back's corner
  // Back covers 300 to 700 on both axes, Front 450 to 550 and Child 275 to 325. The point 280, 280
  // lies outside Back yet inside Child, so a parent's rectangle does not clip the hits of its
  // children. The last point is over no button and must give null.
  struct Case {
    glm::vec2 at;
    engine::Component* expected;
  } cases[] = {
      {{500, 500}, front}, {{340, 340}, back}, {{300, 300}, child}, {{280, 280}, child}, {{800, 800}, nullptr}};
  for (const Case& c : cases)
    EXPECT_EQ(Ui().HandlerAt(c.at), c.expected) << c.at.x << "," << c.at.y;

  // With Front out of the way, the same point falls through to the button beneath it.
  front->gameObject().SetActive(false);
  EXPECT_EQ(Ui().HandlerAt({500, 500}), back);
}

TEST_F(RoutingTest, GraphicsBlockOrPassAccordingToRaycastTarget) {
  auto* button = Button("Button", {500, 500}, {200, 200});
  auto* label = BoxAt("Label", {500, 500}, {200, 200})->gameObject().AddComponent<engine::UiLabel>();
  EXPECT_EQ(Ui().HandlerAt({500, 500}), button);  // labels let presses through by default

  label->raycastTarget = true;  // a label that takes presses blocks, with no handler of its own
  EXPECT_EQ(Ui().HandlerAt({500, 500}), nullptr);
  // HitAt names the graphic that stopped the press, while HandlerAt is null because that graphic
  // has nothing to handle it. The button underneath is not used as a fallback.
  EXPECT_EQ(Ui().HitAt({500, 500}), &label->gameObject());
  label->raycastTarget = false;

  button->SetInteractable(false);  // a disabled button takes nothing
  EXPECT_EQ(Ui().HandlerAt({500, 500}), nullptr);
}

TEST_F(RoutingTest, HigherSortOrderCanvasIsOnTop) {
  auto* low = Button("Low", {500, 500}, {200, 200});
  auto* overlayCanvas = eng.CreateObject("Overlay")->AddComponent<engine::Canvas>();
  auto* high = Button("High", {500, 500}, {200, 200}, &overlayCanvas->transform());
  // Neither canvas has had its sort order set yet, so this is a tie, and the canvas created later
  // wins it.
  EXPECT_EQ(Ui().HandlerAt({500, 500}), high);
  overlayCanvas->sortOrder = -1;
  EXPECT_EQ(Ui().HandlerAt({500, 500}), low);
}

TEST_F(RoutingTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  auto* a = Button("A", {300, 300}, {200, 200});
  auto* b = Button("B", {700, 300}, {200, 200});
  int aClicks = 0, bClicks = 0;
  a->onClick.AddListener([&] { ++aClicks; });
  b->onClick.AddListener([&] { ++bClicks; });

  Tap({300, 300});
  EXPECT_EQ(aClicks, 1);
  // Down and up arrive in the same frame here, so a click has to compare the two targets rather
  // than just see a release.
  Tap({300, 300}, {700, 300});  // slid from A to B: neither
  Tap({700, 300}, {300, 300});
  // A press that began over empty canvas must not turn into a click when it is released over A.
  Tap({50, 50}, {300, 300});
  EXPECT_EQ(aClicks, 1);
  EXPECT_EQ(bClicks, 0);

  // Held across frames, with a drag that leaves and comes back.
  Push(PointerEvent::Type::Down, {700, 300}, 2);
  eng.Frame();
  // The press has to survive the end of a frame, with no new event to keep it alive.
  EXPECT_TRUE(b->IsPressed());
  Push(PointerEvent::Type::Move, {10, 10}, 2);
  // 710, 310 is inside B, which covers 600 to 800 by 200 to 400. Leaving in between does not
  // cancel the press; what counts is where the release lands.
  Push(PointerEvent::Type::Move, {710, 310}, 2);
  eng.Frame();
  Push(PointerEvent::Type::Up, {710, 310}, 2);
  eng.Frame();
  EXPECT_EQ(bClicks, 1);
  EXPECT_FALSE(b->IsPressed());

  a->SetInteractable(false);
  Tap({300, 300});
  // Calling Click from code obeys the interactable flag too, so the count stays at one.
  a->Click();
  EXPECT_EQ(aClicks, 1);
}

TEST_F(RoutingTest, APressEndedOtherwiseThanByItsReleaseNeverClicks) {
  auto* a = Button("A", {300, 300}, {200, 200});
  int clicks = 0;
  a->onClick.AddListener([&] { ++clicks; });

  // A second press on the same pointer id (its release was lost) ends the
  // first press without a click; only the new press may click.
  Push(PointerEvent::Type::Down, {300, 300}, 3);
  eng.Frame();
  // No Up was pushed for pointer 3, so this Down meets a press that is still open.
  Push(PointerEvent::Type::Down, {310, 310}, 3);
  eng.Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(a->IsPressed());
  Push(PointerEvent::Type::Up, {310, 310}, 3);
  eng.Frame();
  EXPECT_EQ(clicks, 1);

  // Switched off while held, the button lets go without a click.
  struct Case {
    // Names the failing way of switching off in the test output.
    const char* what;
    std::function<void(bool)> set;
  } cases[] = {
      {"not interactable", [&](bool on) { a->SetInteractable(on); }},
      {"component disabled", [&](bool on) { a->SetEnabled(on); }},
      {"object hidden", [&](bool on) { a->gameObject().SetActive(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks = 0;
    Push(PointerEvent::Type::Down, {300, 300});
    eng.Frame();
    // The switch comes after a frame has routed the press and before the release is pushed, so the
    // button is truly held when it goes off.
    c.set(false);
    Push(PointerEvent::Type::Up, {300, 300});
    eng.Frame();
    EXPECT_EQ(clicks, 0);
    c.set(true);
    // Shows that no stale press is left behind, and leaves the button on for the next case.
    Tap({300, 300});  // on again, it clicks as before
    EXPECT_EQ(clicks, 1);
  }
}

TEST_F(RoutingTest, HoverAndPressTintTheTargetGraphic) {
  auto* button = Button("Button", {300, 300}, {200, 200});
  auto* image = button->GetComponent<engine::UiImage>();
  Push(PointerEvent::Type::Move, {300, 300});
  eng.Frame();
  EXPECT_EQ(image->Tint(), button->highlightedColor);
  Push(PointerEvent::Type::Down, {300, 300});
  eng.Frame();
  EXPECT_EQ(image->Tint(), button->pressedColor);
  Push(PointerEvent::Type::Up, {300, 300});
  // Moving away matters: the release alone would leave the pointer hovering, and the tint would be
  // the highlighted one.
  Push(PointerEvent::Type::Move, {900, 900});
  eng.Frame();
  EXPECT_EQ(image->Tint(), button->normalColor);
  button->SetInteractable(false);
  // No frame runs after the change, so the disabled tint must be applied by SetInteractable
  // itself.
  EXPECT_EQ(image->Tint(), button->disabledColor);
}

TEST_F(RoutingTest, ContentBoundClickCallsTheMethodByNameAndCodeListeners) {
  // The click target is a reference to the id of a sibling object, so this covers resolving it at
  // spawn as well as the lookup by name.
  auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [{
      "name": "Hud", "components": [{"type": "Canvas"}],
      "children": [
        {"id": "target", "name": "Listener", "components": [{"type": "UiTestListener"}]},
        {"name": "Continue", "components": [
          {"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
           "anchoredPosition": [0, -100], "sizeDelta": [400, 120]},
          {"type": "UiImage", "color": "#3366ccff"},
          {"type": "UiButton", "onClick": [{"target": {"ref": "target", "component": "UiTestListener"},
                                            "method": "Count"}]}]}]}]})"),
                                               "hud.json");
  engine::GameObject* hud = eng.Spawn(*tmpl);
  auto* listener = eng.FindObjectOfType<UiTestListener>();
  auto* button = hud->transform().Find("Continue")->gameObject().GetComponent<engine::UiButton>();
  ASSERT_NE(listener, nullptr);
  ASSERT_NE(button, nullptr);
  int codeCalls = 0;
  button->onClick.AddListener([&] { ++codeCalls; });

  // The bottom edge is at 1920 - 100 = 1820 and the top at 1700, so 1760 is the middle of the
  // button.
  Tap({540, 1920 - 160});  // 100 above the bottom edge, 120 tall
  EXPECT_EQ(listener->calls, 1);
  EXPECT_EQ(codeCalls, 1);
}

TEST_F(RoutingTest, EventsPushedDuringTheFrameAreRoutedBeforeInputForgetsThem) {
  auto* button = Button("Button", {300, 300}, {200, 200});
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // Like an autopilot pushing from its frame hook, after the begin-frame routing.
  struct Pusher : engine::Component {
    // Pushes a whole press and release in one go, then destroys itself so that it does so a single
    // time.
    void OnFrame() override {
      engine::Input::PushPointer({PointerEvent::Type::Down, 0, {300, 300}});
      engine::Input::PushPointer({PointerEvent::Type::Up, 0, {300, 300}});
      Destroy(this);
    }
  };
  eng.CreateObject("Pusher")->AddComponent<Pusher>();
  // One frame is all the test runs, so the click must come from events pushed within that same
  // frame.
  eng.Frame();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
