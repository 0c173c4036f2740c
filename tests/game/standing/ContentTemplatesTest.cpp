// The race screens as the game's content builds them: the main scene's HUD
// and win screen, the level's steering HUD and a racer's name tag, driven
// through a race's messages.
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "StandingFixture.h"
#include "engine/content/LayerNames.h"
#include "engine/core/Input.h"
#include "engine/core/TextAsset.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "game/race/PlayerStartedPlaying.h"
#include "game/standing/NameTagView.h"
#include "game/standing/RankingSystem.h"
#include "game/standing/WinView.h"

namespace {

// Places real template files in the fixture's engine and reaches into them by child path, so
// renaming an object in the content breaks these tests.
struct ContentTemplatesTest : standingtest::StandingFixture {
  ContentTemplatesTest() { engine::content::LoadLayerSettings("layers.json"); }  // real templates name their layers
  engine::GameObject* Place(const char* path) {
    auto tmpl = engine::ObjectTemplate::Load(path);
    // Reports each content error without stopping, so one run lists them together, and the
    // template is still spawned.
    for (const engine::ContentError& e : tmpl->Check()) ADD_FAILURE() << e.what();
    return eng.Spawn(*tmpl);
  }
  // The path is relative to root and must exist, since the result is a reference; on a miss the
  // message names the path.
  static engine::GameObject& Child(engine::GameObject* root, const char* path) {
    engine::Transform* t = root->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->gameObject();
  }
  static std::string Text(engine::GameObject* root, const char* path) {
    return Child(root, path).GetComponent<engine::UiLabel>()->Text();
  }
};

TEST_F(ContentTemplatesTest, HudFollowsARaceFromHintToFinish) {
  MainSystems(2);
  engine::GameObject* hud = Place("templates/HUD.json");
  Player* human = Human(0);
  AI(10);
  FinishAt(100);
  Loaded(2);
  // Levels are counted from 0 and shown from 1, so level 2 reads "3".
  EXPECT_EQ(Text(hud, "Standing Bar/Level Badge/Number"), "3");
  EXPECT_TRUE(Child(hud, "Onboarding").ActiveSelf());

  EventBus::Send(std::make_shared<PlayerStartedPlaying>(nullptr));
  Started();
  EXPECT_FALSE(Child(hud, "Onboarding").ActiveSelf());
  // With the finish at 100, the human at 50 and the AI at 10 fill their tracks to 0.5 and 0.1.
  MoveTo(human, 50);
  eng.Frame();
  EXPECT_EQ(Text(hud, "Standing Bar/Position Pill/Position"), "2nd");
  EXPECT_FLOAT_EQ(Child(hud, "Standing Bar/Player Track").GetComponent<engine::UiSlider>()->Value(), 0.5f);
  EXPECT_FLOAT_EQ(Child(hud, "Standing Bar/AI Track").GetComponent<engine::UiSlider>()->Value(), 0.1f);

  // The content's rubber band stays gentle: a vehicle's handicap compounds every step.
  auto* ranking = hud->GetComponentInChildren<RankingSystem>();
  // Leads run from a whole track behind to a whole track ahead. Some pairs leave the 0 to 1 range,
  // such as p = 0 with lead 1, which passes -1, and must stay within the limits as well. The
  // limits are narrow because of the compounding: 1.01 applied 50 times is already about 1.64.
  for (float lead : {-1.0f, -0.2f, 0.0f, 0.2f, 1.0f})
    for (float p : {0.0f, 0.5f, 1.0f}) {
      float h = ranking->GetAIHandicap(p, p - lead);
      EXPECT_GT(h, 0.99f);
      EXPECT_LT(h, 1.01f);
    }

  ReachedFinish(human, 0);
  EXPECT_FALSE(Child(hud, "Standing Bar").ActiveSelf());
}

TEST_F(ContentTemplatesTest, WinScreenShowsPlaceAndLevelAndContinues) {
  engine::GameObject* win = Place("templates/WinScreen.json");
  EXPECT_FALSE(win->ActiveSelf());
  Won(3);
  Failed(3);
  ReachedFinish(nullptr, 1);
  EXPECT_TRUE(win->ActiveSelf());
  EXPECT_EQ(Text(win, "Panel/Header/Level Text"), "Level 4");
  EXPECT_EQ(Text(win, "Panel/Place Text"), "You finished 2nd");
  EXPECT_FALSE(Child(win, "Panel/Places/First Place").ActiveSelf());
  EXPECT_TRUE(Child(win, "Panel/Places/Second Place").ActiveSelf());
  ReachedFinish(nullptr, 5);
  EXPECT_TRUE(Child(win, "Panel/Places/Fourth Place").ActiveSelf());
  EXPECT_EQ(Text(win, "Panel/Place Text"), "You finished 6th");

  int continued = 0;
  win->GetComponent<WinView>()->onContinue.AddListener([&] { ++continued; });
  Child(win, "Panel/Continue").GetComponent<engine::UiButton>()->Click();
  EXPECT_EQ(continued, 1);
}

// A win reads as a win and leads on; any other place reads as a loss and
// the same button reads as a retry (a lost race plays the level again).
TEST_F(ContentTemplatesTest, ALostRaceReadsAsALossAndItsButtonAsARetry) {
  engine::Input::SetScreenSize(540, 960);
  engine::GameObject* win = Place("templates/WinScreen.json");
  struct Case {
    int place;
    const char* object;
    const char* banner;
    const char* button;
  };
  for (Case c : {Case{0, "First Place", "YOU WIN!", "NEXT LEVEL"}, Case{1, "Second Place", "RACE LOST", "TRY AGAIN"},
                 Case{2, "Third Place", "RACE LOST", "TRY AGAIN"}, Case{3, "Fourth Place", "RACE LOST", "TRY AGAIN"},
                 Case{7, "Fourth Place", "RACE LOST", "TRY AGAIN"}}) {
    ReachedFinish(nullptr, c.place);
    const std::string shown = std::string("Panel/Places/") + c.object;
    EXPECT_EQ(Text(win, (shown + "/Banner").c_str()), c.banner) << c.place;
    EXPECT_EQ(Text(win, (shown + "/Button Label").c_str()), c.button) << c.place;
    // The words lie over the button and let its presses through.
    auto* button = Child(win, "Panel/Continue").GetComponent<engine::UiButton>();
    glm::vec2 at = button->GetComponent<engine::UiRect>()->ScreenBox().Center();
    EXPECT_EQ(eng.Subsystem<engine::UiSystem>().HandlerAt(at), button) << c.place;
    const engine::UiBox label = Child(win, (shown + "/Button Label").c_str()).GetComponent<engine::UiRect>()->ScreenBox();
    EXPECT_TRUE(label.Contains(at)) << c.place;
  }
}

// Each place of every level's field has a badge of its own, with its own
// number: the last racer of four sees a 4, not a catch-all.
TEST_F(ContentTemplatesTest, EveryPlaceOfEveryFieldHasItsOwnBadge) {
  engine::GameObject* win = Place("templates/WinScreen.json");
  const auto& badges = win->GetComponent<WinView>()->placeObjects;
  for (std::size_t i = 0; i < badges.size(); ++i)
    EXPECT_EQ(badges[i]->transform().Find("Disc/Number")->GetComponent<engine::UiLabel>()->Text(), std::to_string(i + 1));
  auto read = [](const std::string& file) {
    std::ifstream in(std::string(RACER_SOURCE_CONTENT_DIR) + "/" + file);
    EXPECT_TRUE(in) << file;
    return nlohmann::json::parse(in);
  };
  const auto build = read("build.json");
  int levels = 0;
  for (const std::string scene : build["scenes"]) {
    int field = 0;
    const auto level = read(scene);
    for (const auto& o : level["objects"])
      field += o.value("template", "") == "templates/Racer.json" || o.value("template", "") == "templates/AIRacer.json";
    if (field == 0) continue;
    ++levels;
    EXPECT_LE(field, static_cast<int>(badges.size())) << scene;
  }
  EXPECT_GE(levels, 12);
}

TEST_F(ContentTemplatesTest, LevelHudSteersTheLevelsHumanRacer) {
  MainSystems();
  Player* human = Human(0);
  engine::GameObject* hud = Place("templates/LevelHUD.json");
  // The stick is hidden, yet the keyboard steers.
  EXPECT_FALSE(Child(hud, "Steering").GetComponent<engine::Joystick>()->Visible());
  engine::Input::SetKey(engine::Key::Left, true);
  eng.RunFrames(3);
  EXPECT_TRUE(human->IsPlaying());
  // Left is negative. Only the sign is checked, so it does not matter how far the steering gets in
  // three frames.
  EXPECT_LT(human->CurrentVehicle()->SteeringAngle(), 0.0f);
}

TEST_F(ContentTemplatesTest, NameTagNamesARacerWithAFlagOfTheSheet) {
  // Clears the names kept from earlier tests, so that the list is read again from its asset.
  NameTagView::ForgetNames();
  engine::TextAsset::Forget(NameTagView::namesAsset);
  engine::GameObject* tag = Place("templates/NameTag.json");
  auto* label = Child(tag, "Name").GetComponent<engine::UiLabel>();
  const std::string text = label->Text();
  ASSERT_EQ(text.rfind("<sprite=", 0), 0u) << text;
  // The label reads like "<sprite=12> Name": 8 is the length of "<sprite=", and stoi stops at the
  // ">". The name starts two characters after the "> " is found.
  int flag = std::stoi(text.substr(8));
  EXPECT_TRUE(label->spriteSheet->Has(flag)) << text;
  // The sheet needs at least as many pictures as the view has flags to pick from.
  EXPECT_GE(label->spriteSheet->Count(), tag->GetComponent<NameTagView>()->numFlags);
  const std::string name = text.substr(text.find("> ") + 2);
  const auto& names = *NameTagView::Names();
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace

namespace {

// The main scene's nesting of the race screens, with the win screen's
// continue wired to the level system's Reload by name, and a level's nesting
// of its cameras and steering: many references in one file.
TEST_F(ContentTemplatesTest, ScenesNestTheScreensAndContinueReloadsTheMainScene) {
  bool reloaded = false;
  // Stands in for the main scene and only notes that it was loaded.
  eng.RegisterScene("Main", [&](engine::Scene) { reloaded = true; });
  // The ids levelSystem and racer are what the overrides refer to, across the borders of the
  // nested templates. Child paths below use the objects' names, such as "Level HUD", not the
  // template file names.
  engine::GameObject* root = Spawn(R"({"objects": [{"name": "Scenes", "children": [
      {"name": "Save Game System", "components": [{"type": "SaveGameSystem"}]},
      {"id": "levelSystem", "name": "Level System",
       "components": [{"type": "LevelSystem", "mainScene": "Main", "levelScenes": ["Track01"]}]},
      {"template": "templates/HUD.json"},
      {"template": "templates/WinScreen.json", "overrides": {"WinView": {"onContinue": [
          {"target": {"ref": "levelSystem", "component": "LevelSystem"}, "method": "Reload"}]}}},
      {"id": "racer", "name": "Racer", "components": [{"type": "Player"}, {"type": "PlayerController"}],
       "children": [{"name": "Car", "components": [{"type": "Vehicle"}]}]},
      {"template": "templates/LevelCameras.json",
       "overrides": {"CamerasManager": {"_player": {"ref": "racer", "component": "Player"}}}},
      {"template": "templates/LevelHUD.json"}]}]})");
  Loaded();
  // Unlike in the HUD test, no start message is sent by hand: holding the key has to set the race
  // off and hide the hint.
  engine::Input::SetKey(engine::Key::Right, true);
  eng.RunFrames(3);
  EXPECT_FALSE(Child(root, "HUD/Onboarding").ActiveSelf());
  Won(0);
  ReachedFinish(root->GetComponentInChildren<Player>(), 0);
  EXPECT_FALSE(Child(root, "Level HUD/Steering").ActiveSelf());
  Child(root, "Win Screen/Panel/Continue").GetComponent<engine::UiButton>()->Click();
  // Leaves room for a scene load that waits for the next frame.
  eng.Frame();
  EXPECT_TRUE(reloaded);
}

}  // namespace
