/*
 * Writes small content folders to a temporary directory, installs them into an engine and checks
 * what arrives there: the build list, the layer names and the collision pairs. The longer install
 * test then loads one good and one faulty scene, to show that installing and loading report errors
 * at different times. The path rules are tested on plain strings, with no folder or engine.
 */
#include <gtest/gtest.h>

#include "engine/content/BuildList.h"
#include "engine/content/Content.h"
#include "engine/content/ContentFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace {

// A scene's name is the file name without its folder and its ".scene.json" or ".json" ending; a
// bare name such as "Main" comes back unchanged.
TEST(ContentPaths, SceneNamesAndPathsThatStayInsideTheContentFolder) {
  EXPECT_EQ(engine::content::SceneNameOfPath("scenes/Track01.scene.json"), "Track01");
  EXPECT_EQ(engine::content::SceneNameOfPath("levels/Track02.json"), "Track02");
  EXPECT_EQ(engine::content::SceneNameOfPath("Main"), "Main");

  // The form of the path counts, not just where it would lead: "scenes//x.json" and
  // "./scenes/x.json" would resolve inside the folder and are still refused.
  struct Case {
    const char* path;
    bool inside;
  } cases[] = {{"scenes/Main.scene.json", true}, {"Main.scene.json", true},     {"../Main.scene.json", false},
               {"scenes/../../x.json", false},   {"/etc/passwd", false},        {"scenes//x.json", false},
               {"./scenes/x.json", false},       {"scenes\\..\\x.json", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(engine::content::IsInsideContent(c.path), c.inside) << c.path;
}

TEST(ContentInstall, TheBuildListAndLayersComeFromContentAndScenesLoadFromTheirFiles) {
  content_test::TempContent c;
  c.Write("build.json", R"({"scenes": ["scenes/Start.scene.json", "scenes/Main.scene.json"]})");
  c.Write("layers.json", R"({"layers": {"TestGround": 20, "TestGhosts": 21}, "ignoreCollisions": [["TestGhosts", "TestGround"]]})");
  c.Write("scenes/Start.scene.json", R"({"objects": [{"name": "Thing", "layer": "TestGround"}]})");
  c.Write("scenes/Main.scene.json", R"({"objects": [{"name": "Broken", "components": [{"type": "NoSuchComponent"}]}]})");

  engine::Engine eng;
  engine::content::Install(eng, c.Root());
  ASSERT_EQ(eng.BuildList().size(), 2u);
  EXPECT_EQ(eng.BuildList()[1].name, "Main");
  EXPECT_EQ(eng.BuildList()[1].path, "scenes/Main.scene.json");
  EXPECT_EQ(engine::Layers::NameToLayer("TestGround"), 20);
  // The file names the pair once, as 21 then 20, and both orders must be off. Pairs it leaves out,
  // such as 20 with itself, keep colliding.
  EXPECT_FALSE(engine::Physics::GetLayerCollision(20, 21));
  EXPECT_FALSE(engine::Physics::GetLayerCollision(21, 20));
  EXPECT_TRUE(engine::Physics::GetLayerCollision(20, 20));
  EXPECT_TRUE(engine::Physics::GetLayerCollision(0, 21));

  eng.LoadScene(0);
  eng.RunFrames(1);
  engine::GameObject* thing = eng.FindObjectByName("Thing");
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->Layer(), 20);

  // A scene with errors is refused whole, with a line naming the place.
  engine::Log::Capture log;
  eng.LoadScene("Main");
  eng.RunFrames(1);
  EXPECT_TRUE(log.ContainsText("scenes/Main.scene.json: object 'Broken': field 'type'"));
  EXPECT_EQ(eng.FindObjectByName("Broken"), nullptr);
  // The failed load would have replaced Start, so Start still being valid shows that old scenes
  // are kept when the new one is refused.
  EXPECT_TRUE(eng.GetSceneByName("Start").IsValid());
  // Names and collision settings are set through static functions, not through eng, so they are
  // put back here for later tests.
  engine::Layers::SetName(20, "");
  engine::Layers::SetName(21, "");
  engine::Physics::ResetSettings();
}

TEST(ContentInstall, ABuildListEntryOutsideTheContentFolderIsRefused) {
  content_test::TempContent c;
  c.Write("build.json", R"({"scenes": ["scenes/Start.scene.json", "/tmp/Main.scene.json"]})");
  engine::Engine eng;
  try {
    engine::content::Install(eng, c.Root());
    FAIL() << "installed";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(e.File(), "build.json");
    EXPECT_EQ(e.Field(), "scenes[1]");
  }
  // The first entry is valid, but one bad entry keeps the whole list out.
  EXPECT_TRUE(eng.BuildList().empty());
}

}  // namespace
