/*
 * Runs the content checker over whole folders and reads its text report: the game's own content,
 * which must pass, and temporary folders with mistakes written into them. The tests compare the
 * returned count with what they expect, then look in the report for the file, object or field at
 * fault. The content root and the asset cache are shared by the whole process, so some tests also
 * watch what a check leaves behind, and the one whose check keeps its content loaded puts both
 * back.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentFixture.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/core/Registry.h"

namespace {

// getline gives no extra entry after a final newline, so the size of the result can stand for the
// number of errors.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The parts must all be on one line, in any order, so a file name from one error cannot pair with
// a field from another.
bool AnyLineHas(const std::vector<std::string>& lines, std::initializer_list<const char*> parts) {
  for (const std::string& l : lines) {
    bool all = true;
    for (const char* p : parts) all = all && l.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST(ContentCheck, TheGamesOwnContentHasNoErrors) {
  std::ostringstream report;
  const int errors = engine::content::CheckAll(RACER_SOURCE_CONTENT_DIR, report);
  EXPECT_EQ(errors, 0) << report.str();
  EXPECT_EQ(engine::Assets::ContentRoot(), RACER_SOURCE_CONTENT_DIR);  // left as it was
}

TEST(ContentCheck, ABrokenFolderReportsEveryErrorWithFileObjectAndField) {
  content_test::TempContent c;
  // Gone is in the list but never written. A level list that names it still passes the build-list
  // rule, so its absence is counted once, against this file.
  c.Write("build.json", R"({"scenes": ["scenes/Start.scene.json", "scenes/Main.scene.json", "scenes/Gone.scene.json"]})");
  c.Write("scenes/Start.scene.json",
          R"({"objects": [{"name": "Loader", "components": [{"type": "LoadSceneLoader", "sceneToLoad": "scenes/Mian.scene.json"}]}]})");
  c.Write("scenes/Main.scene.json", R"({"objects": [
      {"name": "Systems", "children": [
        {"name": "Levels", "components": [{"type": "LevelSystem", "loop": "yes", "levelScenes": ["scenes/Main.scene.json"]}]},
        {"name": "Mystery", "components": [{"type": "NoSuchComponent"}]},
        {"name": "Bus", "components": [{"type": "EventBus", "colour": 3}]}]}]})");
  // Errors found while a file is read stop that file; errors of the objects
  // it builds are all reported.
  c.Write("scenes/Props.scene.json", R"({"objects": [{"template": "templates/Prop.json", "name": "Prop 1"}]})");
  // One bad layer gives two errors: one in the template itself and one at the template field of
  // Prop 1, the object in Props.scene.json that uses it.
  c.Write("templates/Prop.json", R"({"objects": [{"name": "Prop", "layer": "Nowhere"}]})");
  c.Write("templates/Torn.json", R"({"objects": [)");
  // levelScenes has one entry, so the only valid index is 0 and a loopBackIndex of 1 is outside.
  c.Write("templates/Levels.json", R"({"objects": [{"name": "Levels", "components": [{"type": "LevelSystem",
      "mainScene": "scenes/Main.scene.json", "levelScenes": ["scenes/Gone.scene.json"], "loop": true, "loopBackIndex": 1}]}]})");
  c.Write("materials/Odd.json", R"({"shader": "lit", "glow": 1})");
  c.Write("layers.json", R"({"layers": {"Walls": 9}, "ignoreCollisions": [["Walls", "Wals"]]})");
  // Passed over: it adds nothing to the count below.
  c.Write("README.md", "not content");

  std::ostringstream report;
  const int errors = engine::content::CheckAll(c.Root(), report);
  const std::vector<std::string> lines = Lines(report.str());
  EXPECT_EQ(errors, static_cast<int>(lines.size())) << report.str();
  // The exact count catches errors that should not be there; each of the 14 is looked for below.
  EXPECT_EQ(errors, 14) << report.str();

  EXPECT_TRUE(AnyLineHas(lines, {"build.json", "scenes[2]", "Gone.scene.json"})) << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"layers.json", "field 'ignoreCollisions[0]'", "Wals"})) << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Start.scene.json", "object 'Loader'", "field 'sceneToLoad'", "not in the build list"}))
      << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Main.scene.json", "object 'Systems/Levels'", "field 'loop'"})) << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Main.scene.json", "object 'Systems/Mystery'", "NoSuchComponent"})) << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Main.scene.json", "object 'Systems/Bus'", "field 'colour'"})) << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"templates/Prop.json", "object 'Prop'", "field 'layer'", "Nowhere"})) << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Props.scene.json", "object 'Prop 1'", "field 'template'", "Nowhere"}))
      << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"templates/Torn.json", "not valid JSON"})) << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"materials/Odd.json", "field 'glow'"})) << report.str();

  // Rules of the level flow beyond single fields.
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Main.scene.json", "object 'Systems/Levels'", "field 'mainScene'", "not set"}))
      << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Main.scene.json", "object 'Systems/Levels'", "field 'levelScenes[0]'",
                                 "is the main scene"}))
      << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"templates/Levels.json", "object 'Levels'", "field 'loopBackIndex'", "outside"}))
      << report.str();
  EXPECT_TRUE(AnyLineHas(lines, {"scenes/Start.scene.json", "start-up scene needs", "scenes/Main.scene.json"}))
      << report.str();
}

// The game's start checks everything, then plays on what the check loaded
// instead of reading it all again; a failed check leaves nothing behind.
TEST(ContentCheck, AStartPlaysOnWhatItsCheckLoaded) {
  const std::string before = engine::Assets::ContentRoot();
  content_test::TempContent broken;  // no build list
  std::ostringstream none;
  EXPECT_EQ(engine::content::CheckAllForStart(broken.Root(), none), 1);
  EXPECT_EQ(engine::Assets::ContentRoot(), before);

  std::ostringstream report;
  ASSERT_EQ(engine::content::CheckAllForStart(RACER_SOURCE_CONTENT_DIR, report), 0) << report.str();
  EXPECT_EQ(engine::Assets::ContentRoot(), RACER_SOURCE_CONTENT_DIR);
  // Kept for comparison: after Install, Load must return this same template, where a fresh read
  // would give another object.
  const auto checked = engine::ObjectTemplate::Load("scenes/Track01.scene.json");
  {
    // The block ends the engine's life before the cache is cleared.
    engine::Engine eng;
    engine::content::Install(eng, RACER_SOURCE_CONTENT_DIR);
    EXPECT_EQ(engine::ObjectTemplate::Load("scenes/Track01.scene.json"), checked) << "read again";
  }
  // A check that succeeds keeps its root and cache, so both are put back for tests that run later.
  engine::Assets::ClearCache();
  engine::Assets::SetContentRoot(before);
}

TEST(ContentCheck, AMissingOrUnsafeBuildListIsAnError) {
  content_test::TempContent c;
  std::ostringstream none;
  EXPECT_EQ(engine::content::CheckAll(c.Root(), none), 1);
  EXPECT_NE(none.str().find("build.json"), std::string::npos) << none.str();

  c.Write("build.json", R"({"scenes": ["scenes/Start.scene.json", "../outside/Main.scene.json"]})");
  std::ostringstream escaping;
  // One error, although Start.scene.json was never written either: with a path that leaves the
  // folder in the list, the missing scene is not reported as well.
  EXPECT_EQ(engine::content::CheckAll(c.Root(), escaping), 1);
  EXPECT_NE(escaping.str().find("field 'scenes[1]'"), std::string::npos) << escaping.str();
}

}  // namespace
