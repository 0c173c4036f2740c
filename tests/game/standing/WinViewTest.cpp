/*
 * Spawns a win screen from JSON and checks what it shows after level and finish messages. The two
 * kinds of message work together: a win or loss only sets the level line, while the finish message
 * sets the place line, picks the place object and makes the screen visible. The tests therefore
 * send the level's end first where they check its line. Stages and places count from zero in the
 * messages and from one on the screen.
 */
#include "game/standing/WinView.h"

#include <functional>

#include "StandingFixture.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"

namespace {

struct WinViewTest : standingtest::StandingFixture {
  WinViewTest() {
    // The order of placeObjects matters: the place in the finish message is the index into it, so
    // 0 picks "First".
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
  // Joins the names of all active place objects, so two left on at once would read "FirstSecond"
  // and fail the comparison.
  std::string ActivePlaces() const {
    std::string s;
    for (const char* name : {"First", "Second", "Third"})
      if (root->transform().Find(name)->gameObject().ActiveSelf()) s += name;
    return s;
  }
  engine::GameObject* root = nullptr;
  WinView* view = nullptr;
};

TEST_F(WinViewTest, HiddenUntilTheFinishThenShowsTheLevelAndPlaceOfAWinOrALoss) {
  struct Case {
    const char* what;
    std::function<void()> levelEnds;
    int place;
    const char *level, *placeLine, *placeObject;
  } cases[] = {
      {"win", [] { Won(2); }, 0, "Level 3 Completed", "You finished 1st", "First"},
      // The level system sends both with one stage; the later message sets the line.
      {"loss", [] {
         // The two stages differ on purpose, so the text tells which message was used: 7 + 1 gives
         // "Level 8", where the first message would give "Level 7".
         Won(6);
         Failed(7);
       }, 1, "Level 8 Completed", "You finished 2nd", "Second"},
  };
  // Nothing in the JSON turns the object off, so the view hides itself when it is spawned.
  EXPECT_FALSE(root->ActiveSelf());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case leaves the screen open; hiding it lets the next one check again that the
    // level's end alone does not open it.
    view->Hide();
    c.levelEnds();
    EXPECT_FALSE(root->ActiveSelf());
    ReachedFinish(nullptr, c.place);
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_EQ(Text("Level"), c.level);
    EXPECT_EQ(Text("Place"), c.placeLine);
    EXPECT_EQ(ActivePlaces(), c.placeObject);
  }
}

TEST_F(WinViewTest, PlacesBeyondTheLastObjectUseTheLastAndReadAsOrdinals) {
  struct Case {
    int place;
    const char* text;
  } cases[] = {{2, "You finished 3rd"}, {3, "You finished 4th"}, {10, "You finished 11th"},
               {11, "You finished 12th"}, {20, "You finished 21st"}, {111, "You finished 112th"}};
  // Places above 2 stay on the third object while the text keeps counting. The suffix depends on
  // the last two digits: 21 ends in "st", but 11, 12 and 112 take "th" although they end in 1 or
  // 2.
  for (const Case& c : cases) {
    // The screen is not hidden between cases, so a new finish message must also update a screen
    // that is already open.
    ReachedFinish(nullptr, c.place);
    EXPECT_EQ(Text("Place"), c.text);
    EXPECT_EQ(ActivePlaces(), "Third") << c.place;
  }
}

TEST_F(WinViewTest, EditorFormatsAndAnUnsetPlaceLine) {
  // Every {0} is replaced, not just the first one, so stage 0 gives "1! Level 1".
  view->levelTextFormat = "{0}! Level {0}";
  view->placeTextFormat = "{1} {0}";  // only {0} is a hole
  Won(0);
  ReachedFinish(nullptr, 0);
  EXPECT_EQ(Text("Level"), "1! Level 1");
  EXPECT_EQ(Text("Place"), "{1} 1st");
  // Without a place label the screen must still open and switch its object. The label keeps "{1}
  // 1st" from the earlier message, which shows that it was not written to again.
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
  // The click goes through the button named by the continueButton ref, and one click must reach
  // the listener exactly once.
  root->transform().Find("Continue")->gameObject().GetComponent<engine::UiButton>()->Click();
  EXPECT_EQ(continued, 1);
}

}  // namespace
