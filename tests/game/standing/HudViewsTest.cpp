/*
 * Spawns the HUD views from JSON or in code, drives them with racer positions, keys and event-bus
 * messages, then reads back label texts, slider values and active flags. The standing bar and
 * joystick tests call MainSystems first. Where progress is measured, racers and the finish must
 * exist before Loaded, and Started must follow it, because the bar shows what the ranking system
 * works out from them on each frame. The onboarding and switch button tests need neither a level
 * nor a racer.
 */
#include <memory>
#include <vector>

#include "StandingFixture.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "game/levels/SaveGameLoaded.h"
#include "game/race/PlayerStartedPlaying.h"
#include "game/standing/OnboardingView.h"
#include "game/standing/PlayerJoystickView.h"
#include "game/standing/RankingSystem.h"
#include "game/standing/RankingView.h"
#include "game/standing/SwitchButton.h"

namespace {

struct HudViewsTest : standingtest::StandingFixture {
  // The standing bar as content lays it out, bound to a ranking system.
  RankingView* StandingBar() {
    // The refs resolve by id, while Label and SliderValue look children up by name, so an id and
    // its name can change independently. The refs point at children declared further down in the
    // same JSON.
    engine::GameObject* root = Spawn(R"({"objects": [{"name": "HUD", "children": [
        {"name": "Ranking", "components": [{"type": "RankingSystem"}]},
        {"name": "Bar", "components": [{"type": "RankingView",
            "playerSlider": {"ref": "player", "component": "UiSlider"},
            "aiSlider": {"ref": "ai", "component": "UiSlider"},
            "aiPositionText": {"ref": "position", "component": "UiLabel"},
            "levelText": {"ref": "level", "component": "UiLabel"}}],
         "children": [
            {"id": "player", "name": "Player", "components": [{"type": "UiRect"}, {"type": "UiSlider"}]},
            {"id": "ai", "name": "AI", "components": [{"type": "UiRect"}, {"type": "UiSlider"}]},
            {"id": "position", "name": "Position", "components": [{"type": "UiRect"}, {"type": "UiLabel"}]},
            {"id": "level", "name": "Level", "components": [{"type": "UiRect"}, {"type": "UiLabel"}]}]}]}]})");
    return root->transform().Find("Bar")->gameObject().GetComponent<RankingView>();
  }
  static engine::UiLabel* Label(RankingView* bar, const char* child) {
    return bar->transform().Find(child)->gameObject().GetComponent<engine::UiLabel>();
  }
  static float SliderValue(RankingView* bar, const char* child) {
    return bar->transform().Find(child)->gameObject().GetComponent<engine::UiSlider>()->Value();
  }
};

TEST_F(HudViewsTest, StandingBarShowsBothProgressesAndTheAIPosition) {
  MainSystems();
  RankingView* bar = StandingBar();
  Player* human = Human(0);
  Player* ai = AI(0);
  // With the human starting at 0 and the finish at 100, a racer's progress is simply z / 100,
  // which is what the slider checks divide by.
  FinishAt(100);
  Loaded();
  Started();
  struct Case {
    float humanZ, aiZ;
    const char* aiPosition;
  } cases[] = {{40, 50, "1st"}, {50, 50, "1st"}, {51, 50, "2nd"}, {100, 20, "2nd"}, {0, 0, "1st"}};
  // The AI's position is derived from the comparison with the human. A tie counts for the AI: 50
  // vs 50 and 0 vs 0 both read "1st", and it takes 51 vs 50 to turn the label into "2nd".
  for (const Case& c : cases) {
    MoveTo(human, c.humanZ);
    MoveTo(ai, c.aiZ);
    // Both racers move before the frame runs, so one ranking pass sees the pair together and the
    // bar never shows one new and one old position.
    eng.Frame();
    EXPECT_EQ(Label(bar, "Position")->Text(), c.aiPosition) << c.humanZ << " vs " << c.aiZ;
    EXPECT_FLOAT_EQ(SliderValue(bar, "Player"), c.humanZ / 100);
    EXPECT_FLOAT_EQ(SliderValue(bar, "AI"), c.aiZ / 100);
  }
  // The bar goes away on the finish message itself; no further frame is needed.
  ReachedFinish(human, 0);
  EXPECT_FALSE(bar->gameObject().ActiveSelf());
}

TEST_F(HudViewsTest, LevelNumberIsTheStagePlusOneAndFollowsTheLoadedLevel) {
  MainSystems(4);
  RankingView* bar = StandingBar();
  // No level message has been sent yet, so the 5 comes from stage 4 in the save data. That is why
  // MainSystems(4) has to run before the bar is spawned.
  EXPECT_EQ(Label(bar, "Level")->Text(), "5");
  // The save game reads its file after the views exist, before the first
  // frame is drawn; the level that then loads carries the stage it was
  // chosen for.
  auto read = std::make_shared<SaveFileData>();
  read->currentStage = 7;
  EventBus::Send(std::make_shared<SaveGameLoaded>(read));
  EXPECT_EQ(Label(bar, "Level")->Text(), "8");
  // The stage is the second argument. It is 11 while the save data sent above holds 7, so "12"
  // shows that the label takes the stage from the message.
  EventBus::Send(std::make_shared<LevelLoaded>("Track01", 11, 0, 11));
  EXPECT_EQ(Label(bar, "Level")->Text(), "12");
}

TEST_F(HudViewsTest, JoystickSteersTheHumanUntilTheLevelEndsAndDrawsNothing) {
  MainSystems();
  Player* human = Human(0);
  engine::GameObject* stick = Spawn(R"({"objects": [{"name": "Stick", "components": [
      {"type": "UiRect"}, {"type": "Joystick"}, {"type": "PlayerJoystickView"}]}]})");
  EXPECT_FALSE(stick->GetComponent<engine::Joystick>()->Visible());
  eng.RunFrames(3);
  EXPECT_FALSE(human->IsPlaying());  // no input: the race waits

  // The key stays down for the rest of the test; the fixture resets the input when it is torn
  // down.
  engine::Input::SetKey(engine::Key::Right, true);
  eng.RunFrames(10);
  EXPECT_TRUE(human->IsPlaying());
  // Kept as the reference for the check after the level's end. It has to be above zero, or an
  // unchanged angle would prove nothing.
  float steered = human->CurrentVehicle()->SteeringAngle();
  EXPECT_GT(steered, 0.0f);

  // The right key is still held here, so if the angle stays the same it is because the view
  // stopped steering and not because the input went away.
  Won();
  EXPECT_FALSE(stick->ActiveSelf());
  eng.RunFrames(10);
  EXPECT_FLOAT_EQ(human->CurrentVehicle()->SteeringAngle(), steered);  // no more steering calls
}

TEST_F(HudViewsTest, OnboardingHintHidesAtTheFirstSteeringInput) {
  auto* hint = eng.CreateObject("Hint")->AddComponent<OnboardingView>();
  eng.RunFrames(2);
  EXPECT_TRUE(hint->gameObject().ActiveSelf());
  // A null argument is enough: the hint hides on the arrival of the message, in the same call and
  // without a frame.
  EventBus::Send(std::make_shared<PlayerStartedPlaying>(nullptr));
  EXPECT_FALSE(hint->gameObject().ActiveSelf());
}

TEST_F(HudViewsTest, SwitchButtonAnnouncesItsVehicleOnClick) {
  auto flyer = std::make_shared<engine::ObjectTemplate>();
  flyer->Root("Flyer").With("Vehicle");
  // The template is registered under its path before the button is spawned, so that the "vehicle"
  // path in the JSON finds it and no such file has to exist.
  engine::Assets::Put<engine::ObjectTemplate>("templates/test-flyer.json", flyer);
  // The id "self" lets the SwitchButton refer to the UiButton on its own object.
  engine::GameObject* o = Spawn(R"({"objects": [{"name": "Flyer Button", "id": "self", "components": [
      {"type": "UiRect"}, {"type": "UiImage"}, {"type": "UiButton"},
      {"type": "SwitchButton", "button": {"ref": "self", "component": "UiButton"},
       "vehicle": "templates/test-flyer.json"}]}]})");
  std::vector<VehicleTemplate> announced;
  o->GetComponent<SwitchButton>()->OnSwitchPressed.Add([&](VehicleTemplate v) { announced.push_back(v); });
  o->GetComponent<engine::UiButton>()->Click();
  // Comparing whole vectors also checks the count: one click must announce exactly one vehicle.
  EXPECT_EQ(announced, (std::vector<VehicleTemplate>{flyer}));
}

}  // namespace
