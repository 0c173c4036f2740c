/*
 * Checks how a name list is split, how a tag picks its flag and name from it, and what a tag shows
 * when there is no list. The names and the text asset are static and outlive each engine, so the
 * fixture clears both around every test. A test normally puts its own list first and then creates
 * tags, whose text is final as soon as Tag returns.
 */
#include "game/standing/NameTagView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/ui/UiLabel.h"

namespace {

using Names = std::vector<std::string>;

struct NameTagViewTest : ::testing::Test {
  NameTagViewTest() { Reset(); }
  ~NameTagViewTest() override {
    Reset();
    // One test points the content root at a directory that does not exist; without this, later
    // tests would inherit it.
    engine::Assets::SetContentRoot(RACER_SOURCE_CONTENT_DIR);
  }
  static void Reset() {
    NameTagView::ForgetNames();
    engine::TextAsset::Forget(NameTagView::namesAsset);
  }
  // A tag: a label with editor text and the view pointing at it.
  engine::UiLabel* Tag(int numFlags = 10) {
    engine::GameObject* o = eng.CreateObject("Tag");
    engine::UiLabel* label;
    {
      // The view's fields are set while the batch is open, so that it starts with its label and
      // flag count in place. Callers read the text right after the batch closes, with no frame in
      // between.
      engine::Engine::CreationBatch batch(eng);
      label = o->AddComponent<engine::UiLabel>();
      label->SetText("editor text");
      auto* view = o->AddComponent<NameTagView>();
      view->nameText = label;
      view->numFlags = numFlags;
    }
    return label;
  }
  engine::Engine eng;
};

TEST_F(NameTagViewTest, NamesSplitAtEveryLineEndAndDropEmptyLines) {
  struct Case {
    const char* text;
    Names names;
  } cases[] = {
      {"Ana\r\nBen\rCleo\nDai", {"Ana", "Ben", "Cleo", "Dai"}},
      {"\r\n\nAna\r\n\r\n\rBen\n\r\n", {"Ana", "Ben"}},
      {"\n\r\r\n", {}},
      {"", {}},
      {"Jean Luc\r\n", {"Jean Luc"}},  // blanks inside a line belong to the name
  };
  for (const Case& c : cases) EXPECT_EQ(NameTagView::SplitNames(c.text), c.names) << c.text;
}

TEST_F(NameTagViewTest, TagShowsAFlagInRangeAndANameOfTheList) {
  engine::TextAsset::Put(NameTagView::namesAsset, "Ana\r\nBen\n\nCleo\r");
  const std::regex form(R"(<sprite=(\d+)> (.*))");
  std::set<int> flags;
  std::set<std::string> names;
  // With ten evenly picked flags, the chance that a given one is missing after 300 tags is
  // 0.9^300, about 2e-14, so the exact sets below can be expected in spite of the random picks.
  for (int i = 0; i < 300; ++i) {
    std::smatch m;
    const std::string text = Tag()->Text();
    ASSERT_TRUE(std::regex_match(text, m, form)) << text;
    flags.insert(std::stoi(m[1]));
    names.insert(m[2]);
  }
  // numFlags is an exclusive bound: 10 gives the flags 0 to 9.
  EXPECT_EQ(flags, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(names, (std::set<std::string>{"Ana", "Ben", "Cleo"}));
  // Read once per process: a later change to the asset reaches no tag.
  engine::TextAsset::Put(NameTagView::namesAsset, "Zed");
  EXPECT_EQ(Tag()->Text().find("Zed"), std::string::npos);
}

// A field of racers gets names of its own while the list has enough; a
// list shorter than the field still names everybody.
TEST_F(NameTagViewTest, TagsShownTogetherTakeDifferentNames) {
  engine::TextAsset::Put(NameTagView::namesAsset, "Ana\nBen\nCleo\nDai\nEli");
  const std::regex form(R"(<sprite=\d+> (.*))");
  // Four independent picks out of five names would all differ only 19% of the time (120 / 625), so
  // 40 fields in a row cannot pass by luck.
  for (int field = 0; field < 40; ++field) {
    std::vector<engine::UiLabel*> tags;
    for (int i = 0; i < 4; ++i) tags.push_back(Tag());
    std::set<std::string> names;
    for (engine::UiLabel* t : tags) {
      std::smatch m;
      const std::string text = t->Text();
      ASSERT_TRUE(std::regex_match(text, m, form)) << text;
      names.insert(m[1]);
    }
    EXPECT_EQ(names.size(), 4u) << "field " << field;
    // Destroying the tags and running a frame gives their names back. Otherwise the next field of
    // four would find only one of the five names unused.
    for (engine::UiLabel* t : tags) eng.Destroy(&t->gameObject());
    eng.Frame();
  }
  // Seven tags for five names: repeats are allowed here, but none may be left with the editor
  // text.
  for (int i = 0; i < 7; ++i) EXPECT_NE(Tag()->Text(), "editor text");
}

TEST_F(NameTagViewTest, MissingOrEmptyListKeepsTheEditorTextAndTheNextTagTriesAgain) {
  engine::Log::Capture log;
  engine::Assets::SetContentRoot("/nonexistent-content");
  EXPECT_EQ(Tag()->Text(), "editor text");
  // Null means that no list was read, unlike a list that was read and is empty.
  EXPECT_EQ(NameTagView::Names(), nullptr);
  EXPECT_FALSE(log.Lines().empty());

  engine::TextAsset::Put(NameTagView::namesAsset, "\r\n\n");
  EXPECT_EQ(Tag()->Text(), "editor text");  // an empty list has nothing to pick

  // Drops whatever the previous read left, so that the new text is split for the next tag.
  NameTagView::ForgetNames();
  engine::TextAsset::Put(NameTagView::namesAsset, "Mika");
  // One flag and one name leave a single possible outcome, so the whole text can be compared.
  EXPECT_EQ(Tag(1)->Text(), "<sprite=0> Mika");
}

TEST_F(NameTagViewTest, TheGamesNameListHoldsPlausibleNames) {
  // Reads the game's real list, since the fixture has cleared the names and the asset. It must
  // come before Names() is dereferenced, which is null until a list is read.
  NameTagView::InitNames();
  const Names& names = *NameTagView::Names();
  EXPECT_GE(names.size(), 30u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "no name twice";
  for (const std::string& n : names) {
    EXPECT_FALSE(n.empty());
    // The size counts bytes, so a letter outside ASCII uses up more than one of the twelve.
    EXPECT_LE(n.size(), 12u) << n << " does not fit a tag";
    // Angle brackets would mix with the <sprite=N> markup that stands before the name.
    EXPECT_EQ(n.find_first_of("<>\t"), std::string::npos) << n;
  }
}

}  // namespace
