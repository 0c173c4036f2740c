/*
 * Drives sliders, toggles, dropdowns and submit buttons by pointer and key, and compares the
 * values they report with those expected. Pointer events are queued with Push and handled in the
 * next Frame, while Tap is used where a whole press is meant. Listeners append to lists, so the
 * tests can tell how often a control spoke as well as what it said: a change is reported once, and
 * setting the same value again is silent. Setters and fingers are both tried, as they must end in
 * the same state.
 */
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Template.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"
#include "engine/ui/UiButton.h"

using engine::PointerEvent;
using uitest::UiFixture;

namespace {

// Keeps the values it is sent, in order. It is a component with a described method because a
// persistent listener is given as a component and a method name, not as a function.
class UiValueSink : public engine::Component {
 public:
  std::vector<float> values;
  void Take(float v) { values.push_back(v); }
  // The name given here is the one AddPersistent uses below; the two must match.
  static void Describe(engine::TypeBuilder<UiValueSink>& t) { t.Method("Take", &UiValueSink::Take); }
};
RACER_REGISTER_COMPONENT(UiValueSink);

struct ControlsTest : UiFixture {
  // Places a box by its centre and size, gives it an image, then adds the control under test to
  // the same object.
  template <class T>
  T* Control(const char* name, glm::vec2 center, glm::vec2 size) {
    auto* r = BoxAt(name, center, size);
    r->gameObject().AddComponent<engine::UiImage>();
    return r->gameObject().AddComponent<T>();
  }
};

TEST_F(ControlsTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
  auto* s = Control<engine::UiSlider>("Slider", {540, 500}, {1000, 50});
  s->SetRange(0, 10);
  std::vector<float> seen;
  // Added after the range is set, so the list starts with the first value set below.
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  s->SetValue(2.5f);
  s->SetValue(2.5f);  // same value: silent
  s->SetValue(42);    // clamped to the range
  s->SetValue(10);    // already there after clamping: silent
  s->SetValueWithoutNotify(3);
  s->wholeNumbers = true;
  s->SetValue(6.6f);
  // 2.5 is reported once, 42 arrives as 10, the silent 3 is missing, and 6.6 is rounded to 7.
  EXPECT_EQ(seen, (std::vector<float>{2.5f, 10, 7}));
  EXPECT_FLOAT_EQ(s->NormalizedValue(), 0.7f);

  // The value is 7 at this point, so the new upper end of 5 pushes it down.
  s->SetRange(0, 5);  // shrinking the range moves the value and says so
  EXPECT_EQ(s->Value(), 5);
  EXPECT_EQ(seen.back(), 5);
}

TEST_F(ControlsTest, SliderFollowsADragAndMovesItsFillAndHandle) {
  auto* s = Control<engine::UiSlider>("Slider", {540, 500}, {1000, 50});  // x from 40 to 1040
  // The fill begins with anchors over the full slider and the handle at its left end. The slider
  // moves them from there as its value changes.
  auto* fill = Box("Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &s->transform());
  auto* handle = Box("Handle", {0, 0.5f}, {0, 0.5f}, {0, 0}, {40, 40}, &s->transform());
  s->fillRect = fill;
  s->handleRect = handle;
  s->SetRange(0, 100);
  auto* sink = eng.CreateObject("Sink")->AddComponent<UiValueSink>();
  s->onValueChanged.AddPersistent(sink, "Take");

  // (290 - 40) / 1000 = 0.25, which is 25 in the range 0..100.
  Push(PointerEvent::Type::Down, {290, 500});  // a quarter along
  eng.Frame();
  EXPECT_FLOAT_EQ(s->Value(), 25);
  // The press began on the slider, so the drag stays with it outside its box. The position is
  // clamped to the right end.
  Push(PointerEvent::Type::Move, {1500, 900});  // far past the end, off the slider
  eng.Frame();
  EXPECT_FLOAT_EQ(s->Value(), 100);
  Push(PointerEvent::Type::Move, {540, 0});
  // Move and release are handled in one frame. The release is at the same place, so 50 is reported
  // once, not twice.
  Push(PointerEvent::Type::Up, {540, 0});
  eng.Frame();
  EXPECT_FLOAT_EQ(s->Value(), 50);
  EXPECT_EQ(sink->values, (std::vector<float>{25, 100, 50}));
  // Half of the 1000 units from the left edge at 40 ends at 540, and the handle is centred there.
  EXPECT_FLOAT_EQ(fill->ScreenBox().max.x, 540);
  EXPECT_FLOAT_EQ(handle->ScreenBox().Center().x, 540);

  s->SetInteractable(false);  // a display-only bar ignores fingers
  // A slider that still listened would go to 6 here.
  Tap({100, 500});
  EXPECT_FLOAT_EQ(s->Value(), 50);
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsCheckmark) {
  auto* t = Control<engine::UiToggle>("Toggle", {200, 200}, {100, 100});
  auto* check = BoxAt("Check", {50, 50}, {60, 60}, &t->transform())->gameObject().AddComponent<engine::UiImage>();
  t->checkmark = check;
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

  Tap({200, 200});  // the checkmark is a child: a press on it still reaches the toggle
  // A new toggle is on, so the first tap turns it off and hides the checkmark.
  EXPECT_FALSE(t->IsOn());
  EXPECT_FALSE(check->Enabled());
  t->SetIsOn(false);  // same value: silent
  Tap({200, 200});
  // Leaves no entry in the list, but the checkmark must still follow the new state.
  t->SetIsOnWithoutNotify(false);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(check->Enabled());
}

TEST_F(ControlsTest, DropdownFromContentSelectsByTapAndClosesOnTapOutside) {
  auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [{
      "name": "Panel", "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Behind", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 1000], "sizeDelta": [1080, 400]},
          {"type": "UiImage"}, {"type": "UiButton"}]},
        {"name": "Mode", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 700], "sizeDelta": [400, 100]},
          {"type": "UiImage"},
          {"type": "UiDropdown", "options": ["Constant", "Accelerate", "Coast"], "value": 1,
           "captionText": {"ref": "caption", "component": "UiLabel"}}],
         "children": [{"id": "caption", "name": "Caption", "components": [
           {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "UiLabel", "text": "?"}]}]}]}]})"),
                                               "panel.json");
  engine::GameObject* panel = eng.Spawn(*tmpl);
  auto* dd = panel->transform().Find("Mode")->gameObject().GetComponent<engine::UiDropdown>();
  auto* caption = panel->transform().Find("Mode/Caption")->gameObject().GetComponent<engine::UiLabel>();
  auto* behind = panel->transform().Find("Behind")->gameObject().GetComponent<engine::UiButton>();
  // The pointers are used without further tests below, so stop here if one was not found.
  ASSERT_TRUE(dd && caption && behind);
  EXPECT_EQ(caption->Text(), "Accelerate");  // from the content value, before any change
  std::vector<int> seen;
  int behindClicks = 0;
  dd->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
  behind->onClick.AddListener([&] { ++behindClicks; });

  // The control is 100 tall around y = 700, so its lower edge, where the list starts, is at 750.
  Tap({540, 700});
  ASSERT_TRUE(dd->IsOpen());
  // Entries hang below the control, 100 tall each: 750..850, 850..950, 950..1050.
  Tap({540, 1000});
  EXPECT_FALSE(dd->IsOpen());
  // y = 1000 lies in the third entry, which has index 2. The button behind covers 800..1200 and is
  // under this tap as well, yet must not count it.
  EXPECT_EQ(dd->Value(), 2);
  EXPECT_EQ(caption->Text(), "Coast");

  Tap({540, 700});
  Tap({540, 1150});  // outside the list, over the button behind: closes, and nothing else
  EXPECT_FALSE(dd->IsOpen());
  EXPECT_EQ(behindClicks, 0);
  // The same place again, now with the list closed: this time the press reaches the button.
  Tap({540, 1150});
  EXPECT_EQ(behindClicks, 1);

  dd->SetValue(2);   // same: silent
  dd->SetValue(-5);  // clamped to the first entry
  dd->SetValue(99);  // and to the last
  // The first 2 came from the tap on the entry. Opening and closing the list added nothing.
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 2}));
}

}  // namespace

namespace {

// Enter and Space press the topmost submit button: the upper canvas's,
// and within a canvas the one drawn last; plain buttons and hidden or
// disabled ones are passed over.
TEST_F(ControlsTest, EnterAndSpacePressTheTopmostSubmitButton) {
  std::vector<std::string> clicks;
  // The listener keeps the name pointer by value, so names must be string literals or live as long
  // as the button.
  auto button = [&](const char* name, glm::vec2 at, bool submit, engine::Transform* parent = nullptr) {
    auto* r = BoxAt(name, at, {100, 100}, parent);
    auto* b = r->gameObject().AddComponent<engine::UiButton>();
    b->submit = submit;
    b->onClick.AddListener([&clicks, name] { clicks.push_back(name); });
    return b;
  };
  // Created first and without a parent, so it is outside the upper canvas and is due only when
  // that canvas offers no button.
  button("Continue", {540, 1500}, true);
  auto* upper = eng.CreateObject("Upper")->AddComponent<engine::Canvas>();
  upper->sortOrder = 5;
  button("Plain", {200, 200}, false, &upper->transform());
  auto* resume = button("Resume", {540, 800}, true, &upper->transform());
  auto* done = button("Done", {540, 1000}, true, &upper->transform());
  // Down for one frame and up for another, so that the next press counts as a new one.
  auto press = [&](engine::Key k) {
    engine::Input::SetKey(k, true);
    eng.Frame();
    engine::Input::SetKey(k, false);
    eng.Frame();
  };
  press(engine::Key::Enter);
  done->gameObject().SetActive(false);
  press(engine::Key::Space);
  resume->SetInteractable(false);
  press(engine::Key::Enter);
  upper->gameObject().SetActive(false);
  press(engine::Key::Space);
  // Done is drawn last in the upper canvas. Once it is inactive Resume is next, and when that is
  // disabled too, Plain is passed over and the press goes down to Continue. Hiding the upper
  // canvas changes nothing more.
  EXPECT_EQ(clicks, (std::vector<std::string>{"Done", "Resume", "Continue", "Continue"}));
  // Held down, a key presses once.
  engine::Input::SetKey(engine::Key::Enter, true);
  eng.RunFrames(3);
  // Four clicks came from the presses above, and three frames of holding add just one.
  EXPECT_EQ(clicks.size(), 5u);
}

}  // namespace
