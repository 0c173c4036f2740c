// The tuning panel as the game's content builds it, over a real racer: the
// value controls, showing and hiding, live writes to the current vehicle and
// its behaviours, refreshes that change nothing, vehicle swaps, and the
// release-build gate.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/LayerNames.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Template.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"
#include "game/race/RaceFixture.h"
#include "game/standing/DebugView.h"
#include "game/standing/SwitchButton.h"
#include "game/standing/ValueSlider.h"
#include "game/track/Fly.h"
#include "game/track/Lean.h"
#include "game/track/Turn.h"

namespace racetest {
namespace {

TEST(ValueSliderTest, ShowsAtMostTwoDecimalsAndNoTrailingZeros) {
  // The value is rounded to two decimals, then trailing zeros and a bare point go: 1.239 gives
  // "1.24" and 2.50 gives "2.5". Zeros before the point stay, so 40 is not cut to "4", and -0.001
  // rounds to "0" without a minus sign.
  struct Case {
    float value;
    const char* text;
  };
  for (Case c : {Case{2.5f, "2.5"}, Case{1.0f, "1"}, Case{1.239f, "1.24"}, Case{0.0f, "0"}, Case{-0.001f, "0"},
                 Case{10.1f, "10.1"}, Case{-3.456f, "-3.46"}, Case{40.0f, "40"}})
    EXPECT_EQ(ValueSlider::Format(c.value), c.text) << c.value;
}

// A flyer with every behaviour the panel tunes, Turn and Lean below its own object.
VehicleTemplate Flyer() {
  auto t = std::make_shared<engine::ObjectTemplate>();
  t->path = "test flyer";
  engine::ObjectDesc& root = t->Root("Flyer");
  root.Id("flyer");
  // The numbers differ from those of the fixture's car, speed 9 against 14 for one, so a panel
  // still showing the old vehicle is noticed.
  root.With("BoxCollider").With("Vehicle", {{"speed", 9}, {"maxSteeringAngle", 25}, {"steeringLerpSpeed", 4},
                                             {"constSpeed", false}})
      .With("Fly", {{"flightHeight", 3.5}, {"riseSpeed", 2}});
  engine::ObjectDesc& model = root.Child("Model").With("Turn", {{"drift", 1.25}});
  model.Child("Body").With("Lean", {{"lean", 0.4}, {"leanLerp", 6}});
  return t;
}

// Builds the parts in the order they depend on each other: build mode, layers and screen size
// first, then the joystick and the racers the panel works with, then the panel, and last the extra
// switch button inside it.
class DebugViewTest : public RaceTest {
 protected:
  DebugViewTest() {
    // The panel as a development build has it, whatever this build is.
    engine::Application::SetDevelopmentBuild(true);
    engine::content::LoadLayerSettings("layers.json");  // the panel's vehicle kinds name their layers
    engine::Input::SetScreenSize(540, 960);
    eng.CreateObject("Steering")->AddComponent<engine::Joystick>()->SetVisible(false);
    Racer("Rival", {4, 0, 0}, Driver::AI);  // first in the scene: the panel still takes the human
    human = Racer("Human", {0, 0, 5}, Driver::Human, {{"speed", 14}, {"maxSteeringAngle", 30}, {"steeringLerpSpeed", 8}},
                  {{"switchDelay", 0}});
    flyer = Flyer();
    // Stored under a path as if loaded from a file, so the switch button can name this vehicle
    // although the flyer is made in code.
    engine::Assets::Put<engine::ObjectTemplate>("templates/vehicles/TestFlyer.json", flyer);
    panel = eng.Spawn(*engine::ObjectTemplate::Load("templates/TuningPanel.json"));
    // A switch button for the flyer, as the panel's vehicle row holds one per kind.
    engine::ObjectTemplate b;
    b.path = "test switch";
    // The button's id lets its SwitchButton refer to the UiButton on the same object.
    b.Root("Flyer Button").Id("b").With("UiRect").With("UiImage").With("UiButton")
        .With("SwitchButton", {{"button", {{"ref", "b"}, {"component", "UiButton"}}},
                               {"vehicle", "templates/vehicles/TestFlyer.json"}});
    eng.Spawn(b, &Child("Vehicle Selection").transform());
    view = panel->GetComponent<DebugView>();
    eng.Frame();
  }
  ~DebugViewTest() override {
    // Removes the flyer stored by hand, and with the next line undoes the build override, as both
    // would otherwise last into later tests.
    engine::Assets::ClearCache();
    engine::Application::ResetDevelopmentBuild();
  }

  engine::GameObject& Child(const char* path) { return panel->transform().Find(path)->gameObject(); }
  ValueSlider* Slider(const char* row) { return Child(row).GetComponent<ValueSlider>(); }
  void Show(bool on) { Child("Tune").GetComponent<engine::UiToggle>()->SetIsOn(on); }  // as a click does
  // Lists only the panel's direct children that are switched on, in their order in the panel, so
  // one comparison catches missing, extra and misplaced rows.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (engine::Transform* t : panel->transform().children())
      if (t->gameObject().ActiveSelf()) out.push_back(t->gameObject().Name());
    return out;
  }
  // Looked up on each call because switching replaces the vehicle; a pointer kept across a switch
  // would mean the old one.
  Vehicle* Car() { return human->CurrentVehicle(); }

  Player* human = nullptr;
  VehicleTemplate flyer;
  engine::GameObject* panel = nullptr;
  DebugView* view = nullptr;
};

TEST_F(DebugViewTest, TheShowToggleRevealsOnlyWhatTheVehicleHasAndReloadsIt) {
  ASSERT_EQ(view->Racer(), human);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Tune"})) << "hidden until asked for";
  Show(true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Tune", "Steer speed", "Max steer", "Speed", "Speed Mode", "Joystick",
                                               "Vehicle Selection"}))
      << "a car without behaviours has no behaviour sliders";
  // These are the numbers the fixture gave the human's car: speed 14, largest angle 30, steering
  // lerp 8.
  EXPECT_EQ(Slider("Speed")->Value(), 14.0f);
  EXPECT_EQ(Child("Speed/Value").GetComponent<engine::UiLabel>()->Text(), "14");
  EXPECT_EQ(Slider("Max steer")->Value(), 30.0f);
  EXPECT_EQ(Slider("Steer speed")->Value(), 8.0f);
  Show(false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Tune"}));
}

TEST_F(DebugViewTest, SlidersAndTheDropDownWriteTheCurrentVehicleLive) {
  Show(true);
  // A drag on the slider itself, as a finger would make it.
  Child("Speed/Slider").GetComponent<engine::UiSlider>()->SetValue(22.5f);
  EXPECT_EQ(Car()->speed, 22.5f);
  EXPECT_EQ(Child("Speed/Value").GetComponent<engine::UiLabel>()->Text(), "22.5");
  Slider("Max steer")->SetValue(12.0f);
  EXPECT_EQ(Car()->maxSteeringAngle, 12.0f);
  Child("Speed Mode/Mode").GetComponent<engine::UiDropdown>()->SetValue(1);
  EXPECT_FALSE(Car()->constSpeed);

  // Refreshing writes every value back where it came from.
  Show(false);
  Show(true);
  view->UpdateValues();
  EXPECT_EQ(Car()->speed, 22.5f);
  EXPECT_EQ(Car()->maxSteeringAngle, 12.0f);
  EXPECT_EQ(Car()->steeringLerpSpeed, 8.0f);
  EXPECT_FALSE(Car()->constSpeed) << "the speed mode survives a refresh";

  // A speed beyond the slider's range: the knob stops at the range's end,
  // the text and the vehicle keep the speed itself, and the range stays.
  auto* knob = Child("Speed/Slider").GetComponent<engine::UiSlider>();
  const float lo = knob->minValue, hi = knob->maxValue;
  ASSERT_LT(hi, 75.0f);
  Car()->speed = 75.0f;
  view->UpdateValues();
  EXPECT_EQ(Car()->speed, 75.0f);
  EXPECT_EQ(Slider("Speed")->Value(), hi);
  EXPECT_EQ(Child("Speed/Value").GetComponent<engine::UiLabel>()->Text(), "75");
  EXPECT_EQ(knob->minValue, lo);
  EXPECT_EQ(knob->maxValue, hi);
}

TEST_F(DebugViewTest, ASwitchButtonSwapsTheVehicleAtTheRacersPlaceAndThePanelFollowsIt) {
  Show(true);
  // Away from the starting point (0, 0, 5), so the swap has to use the racer's present place.
  human->transform().SetPosition({1, 2, 30});
  Child("Vehicle Selection/Flyer Button").GetComponent<engine::UiButton>()->Click();
  eng.Frame();
  ASSERT_EQ(Car()->gameObject().Name(), "Flyer");
  EXPECT_EQ(Car()->SwitchOrigin(), glm::vec3(1, 2, 30)) << "so a flyer hovers above where the racer was";
  // The flyer has the behaviours the car lacked, so five more rows appear.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Tune", "Steer speed", "Max steer", "Speed", "Speed Mode", "Joystick",
                                               "Vehicle Selection", "Drift", "Lean", "Lean lerp", "Flight height",
                                               "Rise speed"}));
  EXPECT_EQ(Slider("Speed")->Value(), 9.0f) << "reloaded from the new vehicle";
  EXPECT_EQ(Slider("Drift")->Value(), 1.25f);
  EXPECT_EQ(Slider("Lean lerp")->Value(), 6.0f);
  EXPECT_EQ(Slider("Flight height")->Value(), 3.5f);
  // The flyer's template turns constSpeed off, which the drop-down shows as entry 1; the refresh
  // must not turn it back on.
  EXPECT_EQ(Child("Speed Mode/Mode").GetComponent<engine::UiDropdown>()->Value(), 1);
  EXPECT_FALSE(Car()->constSpeed);

  Slider("Drift")->SetValue(2.0f);
  Slider("Lean")->SetValue(0.9f);
  Slider("Rise speed")->SetValue(7.0f);
  // The three writes end up on different objects: Turn and Lean sit below the vehicle, Fly on the
  // vehicle itself.
  EXPECT_EQ(Car()->GetComponentInChildren<Turn>()->drift, 2.0f);
  EXPECT_EQ(Car()->GetComponentInChildren<Lean>()->lean, 0.9f);
  EXPECT_EQ(Car()->GetComponent<Fly>()->riseSpeed, 7.0f);
}

TEST_F(DebugViewTest, TheJoystickToggleShowsTheStickAsItIs) {
  auto* stick = engine::FindObjectOfType<engine::Joystick>();
  // The fixture hid the stick before the panel was made, so the toggle has to start off instead of
  // showing the stick.
  EXPECT_FALSE(Child("Joystick/Visible").GetComponent<engine::UiToggle>()->IsOn());
  Child("Joystick/Visible").GetComponent<engine::UiToggle>()->SetIsOn(true);
  EXPECT_TRUE(stick->Visible());
}

TEST_F(DebugViewTest, AReleaseBuildHasThePanelOnlyWhenAskedFor) {
  // Overrides the development build that the fixture switched on.
  engine::Application::SetDevelopmentBuild(false);
  for (bool asked : {false, true}) {
    DebugView::EnableInRelease(asked);
    // A new panel is spawned for each setting, as the fixture's own was made under the development
    // build. It is checked at once, without running a frame.
    engine::GameObject* p = eng.Spawn(*engine::ObjectTemplate::Load("templates/TuningPanel.json"));
    EXPECT_EQ(p->ActiveSelf(), asked);
  }
  // The permission is static and outlives the test, so it is withdrawn again.
  DebugView::EnableInRelease(false);
  engine::Application::ResetDevelopmentBuild();
}

}  // namespace
}  // namespace racetest
