/*
 * Runs the level system inside a real engine with small JSON scenes, and checks which level a
 * saved stage leads to, which messages go out and what is stored afterwards. Most tests go through
 * Start: it sets the scenes, writes a save file, loads "Main" and runs two frames, one for the
 * main scene and one for the level it asks for. A recorder in the main scene copies each level
 * message into a static list, which tests clear when they want to see only what follows. Tests
 * that need other components write their own main scene and repeat these steps by hand.
 */
#include "game/levels/LevelSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UiLabel.h"
#include "game/levels/GameManager.h"
#include "game/levels/LevelTestScenes.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"
#include "game/services/ServiceQueues.h"
#include "game/race/Player.h"
#include "game/standing/RankingView.h"

namespace {

using level_test::MainSettings;
using level_test::Recorded;
using level_test::Seen;

class LevelSystemTest : public ServiceQueueTest {
 protected:
  LevelSystemTest() : scenes(eng) {
    eng.SetFixedFrameTime(0.02f);
    // The list is static and outlives the engine, so entries left by an earlier test would show up
    // in this one.
    Recorded().clear();
  }

  // Writes the save file the next main scene will read.
  void WriteStage(int stage) {
    // The build kind picks both format and path here, and StoredStage picks them the same way. If
    // the two differed, a test would read a file that was never written.
    SaveFileData d;
    d.currentStage = stage;
    if (engine::Application::IsDevelopmentBuild()) Persistent::SaveJson(d, SaveGameSystem::JsonFilePath());
    else Persistent::SaveBin(d, SaveGameSystem::BinFilePath());
  }
  int StoredStage() {
    auto d = engine::Application::IsDevelopmentBuild() ? Persistent::LoadJsonFile(SaveGameSystem::JsonFilePath())
                                                       : Persistent::LoadBinFile(SaveGameSystem::BinFilePath());
    // No file gives 0, the same as a stored stage 0, so a check for 0 alone does not prove that
    // something was saved.
    return d ? d->currentStage : 0;
  }

  // The main scene comes up as the game brings it up, then its level loads.
  void Start(const MainSettings& s, int stage) {
    // The scenes and the save must be in place before LoadScene, because the save is read while
    // the main scene comes up. Of the two frames, the first brings up Main and queues the level,
    // the second loads that level. After one frame there is no level yet.
    scenes.SetMain(s);
    scenes.Install(s.levels);
    WriteStage(stage);
    eng.LoadScene("Main");
    eng.RunFrames(2);
  }
  LevelSystem& Levels() { return LevelSystem::Instance(); }
  std::string Active() const { return eng.ActiveScene().name(); }

  // The engine must stay declared before the scenes: members are built in this order, and the
  // scenes take a reference to the engine.
  engine::Engine eng;
  level_test::TestScenes scenes;
};

// Stage 1 of three levels is index 1 in its first round, so the text holds the stage, the scene
// name and the variation: "Level_1 (L1_0)". The last three numbers of a Seen are stage, level
// index and variation.
TEST_F(LevelSystemTest, TheSavedStagesLevelLoadsNextToTheMainSceneAndBecomesActive) {
  Start({.levels = 3}, 1);
  ASSERT_EQ(eng.SceneCount(), 2);
  EXPECT_TRUE(eng.GetSceneByName("Main").IsValid());
  EXPECT_EQ(Active(), "L1");
  EXPECT_EQ(Levels().CurrentScene(), eng.GetSceneByName("L1"));
  EXPECT_EQ(Levels().Levels(), (std::vector<std::string>{"L0", "L1", "L2"}));
  // The main scene's own load is not a level: one LevelLoaded, for L1.
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{"LevelLoaded", "Finished loading Level_1 (L1_0)", "L1", 1, 1, 0}}));
  // The load message also reaches analytics, as a progression event carrying the same text. The
  // raw string needs its x delimiter because the text itself contains a closing bracket followed
  // by a quote, which would end a plain one.
  EXPECT_EQ(Analytics().back(), R"x({"event":"progression","status":"Complete","progression":["Finished loading Level_1 (L1_0)"]})x");

  Recorded().clear();
  Levels().StartPlaying();
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{"LevelStarted", "L1 started", "L1", 1, 1, 0}}));
}

TEST_F(LevelSystemTest, OnChangedIsRaisedWhenTheLevelSceneHasLoaded) {
  scenes.SetMain({.levels = 2});
  scenes.Install(2);
  eng.LoadScene("Main");
  eng.RunFrames(1);  // main scene up, level load queued
  int changes = 0;
  // The listener can only be added once the main scene has created the level system, and must be
  // added before the next frame loads the level. Running both frames at once would leave no moment
  // in between.
  Levels().OnChanged.Add([&] {
    ++changes;
    EXPECT_TRUE(Levels().CurrentScene().IsValid());
  });
  eng.RunFrames(1);
  EXPECT_EQ(changes, 1);
}

// One row of the table below: settings and saved stage go in, then a win or a loss is called, and
// the messages in exact order and the stage on disk must match. The name becomes part of the
// test's name, so it must be unique and hold no spaces.
struct EndCase {
  const char* name;
  MainSettings settings;
  int stage;
  bool win;
  std::vector<Seen> messages;
  int storedStage;
};

class LevelEndTest : public LevelSystemTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LevelEndTest, EndingARaceSendsTheMessagesAndAdvancesTheStageAsSet) {
  const EndCase& c = GetParam();
  Start(c.settings, c.stage);
  // Drops the LevelLoaded message from Start, so that just the messages of the race's end are
  // compared.
  Recorded().clear();
  if (c.win) Levels().Win();
  else Levels().Lose();
  EXPECT_EQ(Recorded(), c.messages);
  EXPECT_EQ(StoredStage(), c.storedStage);
  // The record in memory and the one on disk must agree. Saving without updating the data, or the
  // reverse, fails one of the two checks.
  EXPECT_EQ(SaveGameSystem::Data().currentStage, c.storedStage);
  EXPECT_EQ(Active(), Recorded().front().levelName);  // the level on screen does not change
}

// With looping, stages past the list repeat the levels from loopBackIndex on, and the variation
// counts the rounds. For stage 17 with 10 levels and loopBackIndex 3, 7 levels repeat: 17 - 10 = 7
// steps past the end, 7 % 7 = 0 gives L3, and 1 + 7 / 7 gives variation 2. Without looping the
// index stops at the last level with variation 0, while the message still carries the saved stage.
// Failure texts join name and variation with a space, the others with an underscore.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelEndTest,
    ::testing::Values(
        EndCase{"WinAdvances", {.levels = 3}, 0, true, {{"LevelWon", "Level_0 complete (L0_0)", "L0", 0, 0, 0}}, 1},
        // Without looping the last level is played again and again.
        EndCase{"WinAtTheLastLevelWithoutLoopStays",
                {.levels = 10, .loop = false},
                9,
                true,
                {{"LevelWon", "Level_9 complete (L9_0)", "L9", 9, 9, 0}},
                9},
        // A save from a longer level list: without looping its stage plays
        // the last level and is never lowered.
        EndCase{"WinPastTheEndWithoutLoopPlaysTheLastLevelAndKeepsTheStage",
                {.levels = 3, .loop = false},
                7,
                true,
                {{"LevelWon", "Level_7 complete (L2_0)", "L2", 7, 2, 0}},
                7},
        EndCase{"LoseAtTheEndWithoutLoopKeepsTheStageAlsoWhenLossesAdvance",
                {.levels = 3, .loop = false, .progressOnLose = true},
                3,
                false,
                {{"LevelWon", "Level_3 complete (L2_0)", "L2", 3, 2, 0},
                 {"LevelFailed", "Level_3 failed (L2 0)", "L2", 3, 2, 0}},
                3},
        EndCase{"WinAtTheLastLevelWithLoopGoesOn",
                {.levels = 10, .loop = true, .loopBackIndex = 3},
                9,
                true,
                {{"LevelWon", "Level_9 complete (L9_0)", "L9", 9, 9, 0}},
                10},
        // The stage is a 32-bit count: the largest one stays, never wraps.
        EndCase{"WinAtTheLargestStageStaysThere",
                {.levels = 3, .loop = true, .loopBackIndex = 0},
                2147483647,
                true,
                {{"LevelWon", "Level_2147483647 complete (L1_715827882)", "L1", 2147483647, 1, 715827882}},
                2147483647},
        EndCase{"WinInALoopedVariation",
                {.levels = 10, .loop = true, .loopBackIndex = 3},
                17,
                true,
                {{"LevelWon", "Level_17 complete (L3_2)", "L3", 17, 3, 2}},
                18},
        // A loss announces a win first, then the failure, with the same values.
        EndCase{"LoseStays",
                {.levels = 3, .progressOnLose = false},
                0,
                false,
                {{"LevelWon", "Level_0 complete (L0_0)", "L0", 0, 0, 0},
                 {"LevelFailed", "Level_0 failed (L0 0)", "L0", 0, 0, 0}},
                0},
        EndCase{"LoseAdvancesOnceWhenSet",
                {.levels = 3, .progressOnLose = true},
                1,
                false,
                {{"LevelWon", "Level_1 complete (L1_0)", "L1", 1, 1, 0},
                 {"LevelFailed", "Level_1 failed (L1 0)", "L1", 1, 1, 0}},
                2}),
    [](const auto& info) { return std::string(info.param.name); });

// The win moves stage 9 to 10, one past the list, so the reload must pick L3 in variation 1. The
// time scale has to be back at 1 as soon as Reload returns, before a frame runs. The weak
// reference shows that the old level system is gone and not reused.
TEST_F(LevelSystemTest, ReloadBringsBackTheMainSceneWithTheNewStagesLevelAtNormalSpeed) {
  Start({.levels = 10, .loop = true, .loopBackIndex = 3}, 9);
  Levels().Win();
  engine::Ref<LevelSystem> before(&Levels());
  engine::Time::SetTimeScale(0.25f);
  Recorded().clear();
  Levels().Reload();
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  eng.RunFrames(2);
  ASSERT_EQ(eng.SceneCount(), 2);
  EXPECT_FALSE(before.Get());  // replaced by the reloaded main scene's own
  EXPECT_EQ(Active(), "L3");
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{"LevelLoaded", "Finished loading Level_10 (L3_1)", "L3", 10, 3, 1}}));
}

// The usual main scene has no GameManager, so this test writes its own. With a scale of 0, five
// frames must leave game time exactly where it was, and only the reload lets it move again.
TEST_F(LevelSystemTest, ChangedTimeScaleFreezesGameTimeUntilTheNextReload) {
  scenes.Set("Main", R"([{"name": "Event Bus", "components": [{"type": "EventBus"}]},
                        {"name": "Save Game", "components": [{"type": "SaveGameSystem"}]},
                        {"name": "Game Manager", "components": [{"type": "GameManager"}]},
                        {"name": "Levels", "components": [{"type": "LevelSystem", "mainScene": "scenes/Main.scene.json",
                                                           "levelScenes": ["scenes/L0.scene.json"]}]}])");
  scenes.Install(1);
  eng.LoadScene("Main");
  eng.RunFrames(2);
  GameManager::Instance().ChangeTimeScale(0);
  const float frozen = engine::Time::GameTime();
  eng.RunFrames(5);
  EXPECT_EQ(engine::Time::GameTime(), frozen);
  LevelSystem::Instance().Reload();
  eng.RunFrames(3);
  EXPECT_GT(engine::Time::GameTime(), frozen);
}

TEST_F(LevelSystemTest, ASceneThatIsNoLevelMakesTheMainSceneReload) {
  Start({.levels = 2}, 0);
  engine::Ref<LevelSystem> before(&Levels());
  // Loading additively leaves Main and L0 in place, so nothing but the level system's own reaction
  // can remove Stray. That reaction is a queued load, which is why it takes a second frame to
  // show.
  eng.LoadScene("Stray", engine::LoadSceneMode::Additive);
  eng.RunFrames(1);  // Stray loads, the level system asks for the main scene
  eng.RunFrames(1);
  EXPECT_FALSE(eng.GetSceneByName("Stray").IsValid());
  EXPECT_TRUE(eng.GetSceneByName("Main").IsValid());
  EXPECT_FALSE(before.Get());  // replaced by the reloaded main scene's own
}

// Both stages run in the same engine, so the second round also covers a main scene loaded over an
// earlier one. The log capture has to exist before Start, since the warning comes while the scenes
// load. The stage is mended to 0 and not just displayed as such: a win then stores 1, where
// counting on from -25 would give -24.
TEST_F(LevelSystemTest, AStageWithoutALevelPlaysStageZerosLevelAndWarns) {
  for (int stage : {-1, -25}) {
    SCOPED_TRACE(stage);
    Recorded().clear();
    engine::Log::Capture log;
    Start({.levels = 3}, stage);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Stage " + std::to_string(stage) +
                                                             " has no level among the 3 levels; playing stage 0's level instead"));
    EXPECT_EQ(Active(), "L0");
    EXPECT_EQ(Recorded(), (std::vector<Seen>{{"LevelLoaded", "Finished loading Level_0 (L0_0)", "L0", 0, 0, 0}}));
    Levels().Win();
    EXPECT_EQ(StoredStage(), 1);
  }
}

TEST_F(LevelSystemTest, TheHudShowsTheMendedStageWhereverItStandsInTheMainScene) {
  // The standing bar comes before the save game and the level system, so it
  // hears that the save has loaded before the level system mends the stage.
  scenes.Set("Main", R"([
      {"name": "Event Bus", "components": [{"type": "EventBus"}]},
      {"name": "Bar", "components": [{"type": "RankingSystem"},
          {"type": "RankingView", "levelText": {"ref": "level", "component": "UiLabel"}}],
       "children": [{"id": "level", "name": "Level", "components": [{"type": "UiRect"}, {"type": "UiLabel"}]}]},
      {"name": "Save Game", "components": [{"type": "SaveGameSystem"}]},
      {"name": "Level System", "components": [{"type": "LevelSystem", "mainScene": "scenes/Main.scene.json",
          "levelScenes": ["scenes/L0.scene.json", "scenes/L1.scene.json"]}]}])");
  scenes.Install(2);
  WriteStage(-3);
  engine::Log::Capture log;
  eng.LoadScene("Main");
  eng.RunFrames(2);
  ASSERT_EQ(Active(), "L0");
  RankingView* bar = engine::FindObjectOfType<RankingView>();
  ASSERT_NE(bar, nullptr);
  // The label shows the stage plus one, so the mended stage 0 reads "1". A bar that kept the value
  // it heard first would show "-2" for stage -3.
  EXPECT_EQ(bar->transform().Find("Level")->gameObject().GetComponent<engine::UiLabel>()->Text(), "1");
}

TEST_F(LevelSystemTest, TheHudShowsTheLargestStageWithoutWrapping) {
  scenes.Set("Main", R"([
      {"name": "Event Bus", "components": [{"type": "EventBus"}]},
      {"name": "Save Game", "components": [{"type": "SaveGameSystem"}]},
      {"name": "Level System", "components": [{"type": "LevelSystem", "mainScene": "scenes/Main.scene.json",
          "levelScenes": ["scenes/L0.scene.json", "scenes/L1.scene.json"], "loop": true}]},
      {"name": "Bar", "components": [{"type": "RankingSystem"},
          {"type": "RankingView", "levelText": {"ref": "level", "component": "UiLabel"}}],
       "children": [{"id": "level", "name": "Level", "components": [{"type": "UiRect"}, {"type": "UiLabel"}]}]}])");
  scenes.Install(2);
  WriteStage(2147483647);
  eng.LoadScene("Main");
  eng.RunFrames(2);
  RankingView* bar = engine::FindObjectOfType<RankingView>();
  ASSERT_NE(bar, nullptr);
  // One more than the largest 32-bit stage, so the number shown has to be worked out in a wider
  // type. In 32 bits the addition would overflow.
  EXPECT_EQ(bar->transform().Find("Level")->gameObject().GetComponent<engine::UiLabel>()->Text(), "2147483648");
}

// With an empty list there is no index to fall back on, not even stage 0's. The error comes out of
// the frame that brings up the main scene, and no load may stay queued behind it.
TEST_F(LevelSystemTest, NoLevelsFailsAtTheLookupAndLoadsNothing) {
  scenes.SetMain({.levels = 0});
  scenes.Install(0);
  eng.LoadScene("Main");
  EXPECT_THROW(eng.RunFrames(1), engine::ArgumentOutOfRangeError);
  EXPECT_FALSE(eng.HasPendingSceneLoads());
}

TEST_F(LevelSystemTest, AnUnsetMainSceneFailsTheReload) {
  // Start still works here because the test loads "Main" by name itself. Only Reload needs the
  // path from the settings, and it must throw before it queues anything.
  Start({.levels = 2, .withMainScene = false}, 0);
  EXPECT_THROW(Levels().Reload(), engine::NullReferenceError);
  EXPECT_FALSE(eng.HasPendingSceneLoads());
}

// Scene content can refer to these methods by their names as strings, so renaming one would
// compile and still break such content. Calling Win through the registry must do what a direct
// call does: one message, and stage 0 stored as 1.
TEST_F(LevelSystemTest, TheRaceEndsAndReloadsAreCallableByName) {
  Start({.levels = 2}, 0);
  const engine::ComponentType* type = engine::ComponentRegistry::Find("LevelSystem");
  ASSERT_NE(type, nullptr);
  for (const char* m : {"StartPlaying", "Win", "Lose", "Reload"}) EXPECT_NE(type->FindMethod(m), nullptr) << m;
  Recorded().clear();
  type->FindMethod("Win")->call(Levels(), nullptr);
  EXPECT_EQ(Recorded().size(), 1u);
  EXPECT_EQ(StoredStage(), 1);
}

}  // namespace
