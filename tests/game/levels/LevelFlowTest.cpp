// The game's own content, brought up as the game does: the start-up scene's
// loader opens the main scene, which reads the save and plays the stage's
// level; races end and the main scene comes back for the next stage.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LevelSystem.h"
#include "game/levels/SaveGameSystem.h"

namespace {

class LevelFlowTest : public ::testing::Test {
 protected:
  LevelFlowTest() {
    eng.SetFixedFrameTime(0.02f);
    engine::content::Install(eng, RACER_SOURCE_CONTENT_DIR);
  }

  // Runs frames until the main scene is up (subscribing to its bus as soon
  // as it is) and its level has loaded.
  void RunUntilLevel() {
    for (int i = 0; i < 50; ++i) {
      eng.Frame();
      engine::Scene main = eng.GetSceneByName("Main");
      if (main.IsValid() && main.handle() != subscribedTo) {
        subscribedTo = main.handle();
        EventBus::Subscribe<LevelMessage>([this](LevelMessage& m) { texts.push_back(m.logMessage); });
      }
      if (main.IsValid() && LevelSystem::Instance().CurrentScene().IsValid()) return;
    }
    FAIL() << "no level loaded";
  }

  engine::TemporaryDataDirectory dir;
  engine::Engine eng;
  int subscribedTo = 0;
  std::vector<std::string> texts;
};

TEST_F(LevelFlowTest, StartUpReachesTheMainSceneAndTheLevelsFollowTheStage) {
  ASSERT_GE(eng.BuildList().size(), 4u);
  EXPECT_EQ(eng.BuildList()[0].name, "Startup");
  EXPECT_EQ(eng.BuildList()[1].name, "Main");

  eng.LoadScene(0);
  eng.RunFrames(3);
  EXPECT_TRUE(eng.GetSceneByName("Startup").IsValid());  // the loader waits 0.1 s
  RunUntilLevel();
  EXPECT_FALSE(eng.GetSceneByName("Startup").IsValid());
  EXPECT_EQ(eng.SceneCount(), 2);
  EXPECT_EQ(eng.ActiveScene().name(), "Track01");

  // Every level of the list in turn, then the loop's next pass, which
  // starts over at the loop-back level.
  // A copy: the level system goes with every reload.
  const std::vector<std::string> levels = LevelSystem::Instance().Levels();
  ASSERT_GE(levels.size(), 2u);
  EXPECT_EQ(levels[0], "Track01");
  EXPECT_EQ(levels[1], "Track02");
  // As the README tells players: after Track12 comes Track04, so the three
  // first levels, which bring in the kinds, are not replayed.
  const std::size_t n = levels.size();
  EXPECT_EQ(levels.back(), "Track12");
  const std::size_t back = std::find(levels.begin(), levels.end(), "Track04") - levels.begin();
  ASSERT_EQ(back, 3u);
  for (std::size_t stage = 0; stage <= n + 1; ++stage) {
    SCOPED_TRACE(stage);
    const std::string level = levels[stage < n ? stage : back + (stage - back) % (n - back)];
    const int variation = stage < n ? 0 : static_cast<int>((stage - back) / (n - back));
    EXPECT_EQ(eng.ActiveScene().name(), level);
    if (stage == n) {
      EXPECT_EQ(eng.ActiveScene().name(), "Track04") << "the level after Track12";
    }
    EXPECT_EQ(SaveGameSystem::Data().currentStage, static_cast<int>(stage));
    LevelSystem::Instance().StartPlaying();
    LevelSystem::Instance().Win();
    const std::string s = std::to_string(stage), v = std::to_string(variation);
    EXPECT_EQ(texts, (std::vector<std::string>{"Finished loading Level_" + s + " (" + level + "_" + v + ")",
                                               level + " started",
                                               "Level_" + s + " complete (" + level + "_" + v + ")"}));
    texts.clear();
    LevelSystem::Instance().Reload();
    RunUntilLevel();
  }
}

TEST_F(LevelFlowTest, ALostRaceKeepsTheStageAndPlaysTheLevelAgain) {
  eng.LoadScene(0);
  RunUntilLevel();
  LevelSystem::Instance().Lose();
  EXPECT_EQ(texts.back(), "Level_0 failed (Track01 0)");
  LevelSystem::Instance().Reload();
  texts.clear();
  RunUntilLevel();
  EXPECT_EQ(eng.ActiveScene().name(), "Track01");
  EXPECT_EQ(texts, (std::vector<std::string>{"Finished loading Level_0 (Track01_0)"}));
}

}  // namespace
