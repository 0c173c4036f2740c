/*
 * Checks how a stage number becomes a level index and a variation, how scene references turn into
 * names and paths, and what level messages say and report. The index functions are static and need
 * no engine. The message tests build messages without sending them and read the analytics and
 * attribution reports through the fixture's base class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/levels/LevelMessages.h"
#include "game/levels/LevelSystem.h"
#include "game/services/ServiceQueues.h"

namespace {

// Stages below the level count play their own index with variation 0. Later ones loop over the
// levels from loopBack on: for stage 17 of 10 with loop-back 3, 17 - 3 = 14 and the looped part
// has 7 levels, so the index is 3 + 14 % 7 = 3 and the variation 14 / 7 = 2. A loop-back of 5 with
// five levels counts as 4, leaving one looped level: stage 12 gives index 4 and variation 12 - 4 =
// 8.
TEST(LevelIndex, StagesMapToLevelsAndVariationsByTheLoopBackTable) {
  struct Case {
    int stage, levelCount, loopBack, index, variation;
  } cases[] = {
      // Ten levels, looping back to level 3: the looped part is levels 3..9.
      {0, 10, 3, 0, 0}, {3, 10, 3, 3, 0}, {9, 10, 3, 9, 0}, {10, 10, 3, 3, 1}, {11, 10, 3, 4, 1},
      {16, 10, 3, 9, 1}, {17, 10, 3, 3, 2}, {23, 10, 3, 9, 2}, {24, 10, 3, 3, 3},
      // Five levels, looping over all of them.
      {4, 5, 0, 4, 0}, {5, 5, 0, 0, 1}, {12, 5, 0, 2, 2},
      // One level: every stage plays it, each a new variation.
      {0, 1, 0, 0, 0}, {7, 1, 0, 0, 7},
      // A loop-back index outside the list is taken as the nearest valid one
      // rather than dividing by zero.
      {12, 5, 5, 4, 8}, {12, 5, -2, 2, 2},
      // No levels at all: no index to play.
      {0, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << ", n " << c.levelCount << ", b " << c.loopBack);
    EXPECT_EQ(LevelSystem::CalcLevelIndex(c.stage, c.levelCount, c.loopBack), c.index);
    EXPECT_EQ(LevelSystem::CalcLevelVariation(c.stage, c.levelCount, c.loopBack), c.variation);
  }
  for (int s = 0; s < 10; ++s) EXPECT_EQ(LevelSystem::CalcLevelIndex(s, 10, 3), s);
}

// Both ".scene.json" and plain ".json" are removed, and a bare name passes unchanged.
TEST(LevelIndex, ASceneIsNamedByItsFileNameWithoutFolderAndExtension) {
  EXPECT_EQ(LevelSystem::GetNameOfScene(SceneReference("scenes/Track01.scene.json")), "Track01");
  EXPECT_EQ(LevelSystem::GetNameOfScene(SceneReference("levels/desert/Track04.json")), "Track04");
  EXPECT_EQ(LevelSystem::GetNameOfScene(SceneReference("Track02")), "Track02");
}

TEST(SceneReferenceTest, AnUnsetReferenceIsANullReference) {
  SceneReference none;
  // Converting an unset reference throws instead of giving an empty path.
  EXPECT_THROW(static_cast<void>(static_cast<std::string>(none)), engine::NullReferenceError);
  EXPECT_EQ(static_cast<std::string>(SceneReference("scenes/Main.scene.json")), "scenes/Main.scene.json");
}

class LevelMessagesTest : public ServiceQueueTest {};

TEST_F(LevelMessagesTest, TextsFieldsAndTheTwoReportsMadeAtConstruction) {
  struct Case {
    std::shared_ptr<LevelMessage> message;
    std::string text;
  };
  // The messages are held by shared_ptr, so a growing vector copies pointers and constructs no
  // further message. Building them one after another also fixes the order in which the reports are
  // expected.
  std::vector<Case> cases;
  cases.push_back({std::make_shared<LevelLoaded>("Track04", 11, 4, 1), "Finished loading Level_11 (Track04_1)"});
  cases.push_back({std::make_shared<LevelStarted>("Track01", 0, 0, 0), "Track01 started"});
  cases.push_back({std::make_shared<LevelWon>("Track04", 11, 4, 1), "Level_11 complete (Track04_1)"});
  cases.push_back({std::make_shared<LevelFailed>("Track01", 0, 0, 0), "Level_0 failed (Track01 0)"});

  std::vector<std::string> analytics, attribution;
  for (const Case& c : cases) {
    EXPECT_EQ(c.message->logMessage, c.text);
    EXPECT_EQ(c.message->category, Message::Categories::Level);
    analytics.push_back(R"({"event":"progression","status":"Complete","progression":[")" + c.text + R"("]})");
    attribution.push_back(R"({"event":"custom","name":")" + c.text + R"("})");
  }
  // The three numbers 11, 4 and 1 differ, so swapped constructor arguments would show.
  EXPECT_EQ(cases[0].message->levelName, "Track04");
  EXPECT_EQ(cases[0].message->stage, 11);
  EXPECT_EQ(cases[0].message->levelIndex, 4);
  EXPECT_EQ(cases[0].message->levelVariation, 1);
  EXPECT_EQ(Analytics(), analytics);
  EXPECT_EQ(Attribution(), attribution);
}

TEST_F(LevelMessagesTest, APlainLevelEndedHasNoTextAndReportsNothing) {
  // The base class still sets the Level category, but building it leaves the text empty and queues
  // neither report.
  LevelEnded ended("Track01", 2, 1, 0);
  EXPECT_EQ(ended.logMessage, "");
  EXPECT_EQ(ended.category, Message::Categories::Level);
  EXPECT_TRUE(Analytics().empty());
  EXPECT_TRUE(Attribution().empty());
}

}  // namespace
