#include "game/standing/WinView.h"

#include "StandingFixture.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"

namespace {

struct WinViewTest : standingtest::StandingFixture {
  WinViewTest() {
    root = Spawn(R"({"objects": [{"name": "Win Screen", "components": [{"type": "WinView",
        "continueButton": {"ref": "continue", "component": "UiButton"},
        "levelText": {"ref": "level", "component": "UiLabel"},
        "placeText": {"ref": "place", "component": "UiLabel"},
        "placeObjects": [{"ref": "first"}, {"ref": "second"}, {"ref": "third"}]}],
      "children": [
        {"id": "level", "name": "Level", "components": [{"type": "UiRect"}, {"type": "UiLabel", "text": "editor"}]},
        {"id": "place", "name": "Place", "components": [{"type": "UiRect"}, {"type": "UiLabel", "text": "editor"}]},
        {"id": "first", "name": "First"}, {"id": "second", "name": "Second"}, {"id": "third", "name": "Third"},
        {"id": "continue", "name": "Continue", "components": [{"type": "UiRect"}, {"type": "UiImage"},
                                                               {"type": "UiButton"}]}]}]})");
    view = root->GetComponent<WinView>();
  }
  std::string Text(const char* child) const {
    return root->transform().Find(child)->gameObject().GetComponent<engine::UiLabel>()->Text();
  }
  std::string ActivePlaces() const {
    std::string s;
    for (const char* name : {"First", "Second", "Third"})
      if (root->transform().Find(name)->gameObject().ActiveSelf()) s += name;
    return s;
  }
  engine::GameObject* root = nullptr;
  WinView* view = nullptr;
};

TEST_F(WinViewTest, HiddenUntilTheFinishThenShowsLevelAndPlace) {
  EXPECT_FALSE(root->ActiveSelf());
  Won(2);
  EXPECT_FALSE(root->ActiveSelf());
  ReachedFinish(nullptr, 0);
  EXPECT_TRUE(root->ActiveSelf());
  EXPECT_EQ(Text("Level"), "Level 3 Completed");
  EXPECT_EQ(Text("Place"), "You finished 1st");
  EXPECT_EQ(ActivePlaces(), "First");
}

TEST_F(WinViewTest, ALossShowsTheFailedLevelAndThePlace) {
  Won(6);
  Failed(7);  // the level system sends both with one stage; the later message sets the line
  ReachedFinish(nullptr, 1);
  EXPECT_EQ(Text("Level"), "Level 8 Completed");
  EXPECT_EQ(Text("Place"), "You finished 2nd");
  EXPECT_EQ(ActivePlaces(), "Second");
}

TEST_F(WinViewTest, PlacesBeyondTheLastObjectUseTheLastAndReadAsOrdinals) {
  struct Case {
    int place;
    const char* text;
  } cases[] = {{2, "You finished 3rd"}, {3, "You finished 4th"}, {10, "You finished 11th"},
               {11, "You finished 12th"}, {20, "You finished 21st"}, {111, "You finished 112th"}};
  for (const Case& c : cases) {
    ReachedFinish(nullptr, c.place);
    EXPECT_EQ(Text("Place"), c.text);
    EXPECT_EQ(ActivePlaces(), "Third") << c.place;
  }
}

TEST_F(WinViewTest, EditorFormatsAndAnUnsetPlaceLine) {
  view->levelTextFormat = "{0}! Level {0}";
  view->placeTextFormat = "{1} {0}";  // only {0} is a hole
  Won(0);
  ReachedFinish(nullptr, 0);
  EXPECT_EQ(Text("Level"), "1! Level 1");
  EXPECT_EQ(Text("Place"), "{1} 1st");
  view->placeText = nullptr;
  view->Hide();
  ReachedFinish(nullptr, 1);
  EXPECT_TRUE(root->ActiveSelf());
  EXPECT_EQ(Text("Place"), "{1} 1st");
  EXPECT_EQ(ActivePlaces(), "Second");
}

TEST_F(WinViewTest, ContinueButtonInvokesOnContinue) {
  int continued = 0;
  view->onContinue.AddListener([&] { ++continued; });
  ReachedFinish(nullptr, 0);
  root->transform().Find("Continue")->gameObject().GetComponent<engine::UiButton>()->Click();
  EXPECT_EQ(continued, 1);
}

}  // namespace
