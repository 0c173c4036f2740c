/*
 * Checks label text from markup to measured size. The first part compares the runs the parser
 * makes of a string with a written-out list; the second sets text on a real label and measures its
 * preferred width, or reads the log for a sprite the sheet does not have.
 */
#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/ui/TextMarkup.h"
#include "engine/ui/UiLabel.h"

using engine::MarkupRun;
using uitest::UiFixture;
using Kind = engine::MarkupRun::Kind;

namespace {

// These three build expected runs; -1 fills the sprite number where a run is not a sprite.
MarkupRun T(std::string s) { return {Kind::Text, std::move(s), -1}; }
MarkupRun S(int n) { return {Kind::Sprite, {}, n}; }
MarkupRun Br() { return {Kind::LineBreak, {}, -1}; }

TEST(TextMarkup, SpriteTagsAndLiteralText) {
  struct Case {
    const char* text;
    // Text that fails to be a tag joins its neighbours in one run. A carriage return with a
    // newline counts as one break, two newlines as two, and a lone carriage return at the end as
    // none.
    std::vector<MarkupRun> runs;
  } cases[] = {
      {"<sprite=3> Mika", {S(3), T(" Mika")}},
      {"<sprite=2> 15", {S(2), T(" 15")}},
      {"<sprite=4>", {S(4)}},
      {"a<sprite=12><sprite=0>b", {T("a"), S(12), S(0), T("b")}},
      // Anything that is not exactly a sprite tag stays on screen as typed.
      {"<sprite=>x", {T("<sprite=>x")}},
      {"<sprite=-1>", {T("<sprite=-1>")}},
      {"<sprite=2 >", {T("<sprite=2 >")}},
      {"<b>bold</b>", {T("<b>bold</b>")}},
      {"<sprite=1", {T("<sprite=1")}},
      {"<<sprite=1>", {T("<"), S(1)}},
      {"one\r\ntwo\n\nthree\r", {T("one"), Br(), T("two"), Br(), Br(), T("three")}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ParseMarkup(c.text), c.runs) << c.text;
}

struct LabelTest : UiFixture {};

TEST_F(LabelTest, InlineSpriteTakesRoomByTheShapeOfItsCell) {
  engine::Log::Capture quiet;  // the sheetless sprite warning is not what this checks
  auto* label = BoxAt("Tag", {300, 300}, {600, 80})->gameObject().AddComponent<engine::UiLabel>();
  label->fontSize = 40;
  const float em = label->GetFont()->Ascent(40) + label->GetFont()->Descent(40);
  label->SetText(" 15");
  float plain = label->PreferredSize().x;
  label->SetText("<sprite=2> 15");
  // Subtracting the width of the bare " 15" leaves the room taken by the sprite alone.
  float square = label->PreferredSize().x - plain;  // no sheet: a square glyph, one em tall
  EXPECT_GT(plain, 0);
  EXPECT_GT(square, em);
  EXPECT_LT(square, 1.5f * em);
  label->SetText("<sprite=7> 15");  // which glyph does not change the room it takes
  EXPECT_FLOAT_EQ(label->PreferredSize().x - plain, square);

  // Flags three to two: half an em wider than a square.
  engine::SpriteSheet::Stripe flag{{engine::Color::White(), engine::Color::Black()}, true};
  // Eight stripes, because the label still shows sprite 7 and numbering starts at 0. A 48 by 32
  // cell is 1.5 times as wide as tall, hence 1.5 em against 1.
  label->spriteSheet = engine::SpriteSheet::Stripes(48, 32, {flag, flag, flag, flag, flag, flag, flag, flag});
  EXPECT_NEAR(label->PreferredSize().x - plain - square, 0.5f * em, 0.01f);

  label->fontSize = 80;
  label->spriteSheet = nullptr;
  // Without a sheet the sprite is square again, so doubling the font size doubles the whole width,
  // give or take a pixel.
  EXPECT_NEAR(label->PreferredSize().x, 2 * (plain + square), 1.0f);
}

TEST_F(LabelTest, SpriteOutsideTheSheetIsReported) {
  auto* label = BoxAt("Tag", {300, 300}, {600, 80})->gameObject().AddComponent<engine::UiLabel>();
  label->spriteSheet = engine::SpriteSheet::Stripes(48, 32, {{{engine::Color::White()}, true}, {{engine::Color::Black()}, true}});
  engine::Log::Capture log;
  // Sprite 1 is the last of the two, the highest number that must pass without a message.
  label->SetText("<sprite=1> Ana");
  EXPECT_TRUE(log.Lines().empty());
  label->SetText("<sprite=5> Ana");
  EXPECT_TRUE(log.ContainsText("shows sprite 5 but the sheet has 2 sprites"));
}

}  // namespace
