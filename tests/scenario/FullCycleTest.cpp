// The whole game on its real content, headless, played by the autopilot
// through the joystick and the win screen's continue button: start-up scene,
// main scene, a level, the race, the win screen, continue, reload, the next
// level, and on past the last level into the loop.
//
// After every race the saved stage, the level played and the level messages
// (texts included) are checked against the level flow's rules, computed here
// from the stage alone; the analytics queue carries the same texts in the
// same order; and a second run with the same seed plays the same races and
// writes the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Registry.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/PersistentData.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/Random.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"
#include "game/session/Session.h"
#include "sdk/analytics/AnalyticsService.h"

namespace {

namespace fs = std::filesystem;

// The level list of the main scene, in play order, and the level the list
// loops back to past its last, read from the content the game plays.
struct LevelList {
  std::vector<std::string> levels;
  int loopBack = 0;
};

LevelList ContentLevels() {
  std::ifstream in(std::string(RACER_SOURCE_CONTENT_DIR) + "/scenes/Main.scene.json");
  const engine::Json main = engine::Json::parse(in);
  LevelList list;
  for (const engine::Json& o : main["objects"])
    for (const engine::Json& c : o.value("components", engine::Json::array()))
      if (c.value("type", "") == "LevelSystem") {
        for (const engine::Json& path : c["levelScenes"]) {
          const std::string p = path.get<std::string>();
          const std::size_t slash = p.rfind('/') + 1;
          list.levels.push_back(p.substr(slash, p.find('.', slash) - slash));
        }
        list.loopBack = c.value("loopBackIndex", 0);
      }
  return list;
}

const LevelList kList = ContentLevels();
const std::vector<std::string>& kLevels = kList.levels;
const int kLoopBack = kList.loopBack;

struct Heard {
  std::string kind;  // "Loaded", "Started", "Won", "Failed"
  std::string text;
  int stage = 0;
};

struct Race {
  RaceResult result;
  std::vector<Heard> heard;  // level messages from this race's main-scene load to its finish
  std::vector<Heard> told;   // what the session reported of them: level scene name and stage
  int savedStage = -1;       // read back from the save file once the race was scored
};

struct Playthrough {
  std::vector<Race> races;
  std::string saveBytes, analyticsBytes;
  bool finished = false;
  double gameSeconds = 0;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string SavePath() {
  return engine::Application::IsDevelopmentBuild() ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath();
}

int SavedStage() {
  auto read = Persistent::ReadSaveFile(SavePath(), !engine::Application::IsDevelopmentBuild());
  return read.record ? read.record->currentStage : -1;
}

// Plays until `untilStage` is saved (or `maxRaces` races), in a fresh data
// directory, from a fresh engine, with the given seed.
Playthrough Play(std::uint64_t seed, int untilStage, int maxRaces) {
  engine::TemporaryDataDirectory data;
  sdk::analytics::AnalyticsService::ResetForTests();
  sdk::analytics::AnalyticsService::SetClock([] { return std::int64_t{1766448000000}; });
  Orbek::Random::Random::SetGlobalSeed(seed);

  Playthrough run;
  {
    engine::Engine engine;
    engine::Input::SetScreenSize(540, 960);
    Session game(engine, RACER_SOURCE_CONTENT_DIR);
    std::vector<Heard> heard;
    engine.sceneLoaded.Add([&](engine::Scene, engine::LoadSceneMode mode) {
      if (mode != engine::LoadSceneMode::Single) return;
      EventBus::Subscribe<LevelMessage>([&](LevelMessage& m) {
        const char* kind = dynamic_cast<LevelLoaded*>(&m)    ? "Loaded"
                           : dynamic_cast<LevelStarted*>(&m) ? "Started"
                           : dynamic_cast<LevelWon*>(&m)     ? "Won"
                           : dynamic_cast<LevelFailed*>(&m)  ? "Failed"
                                                             : "?";
        heard.push_back({kind, m.logMessage, m.stage});
      });
    });
    std::vector<Heard> told;
    game.onLevelLoaded = [&](const std::string& level, int stage) { told.push_back({"Loaded", level, stage}); };
    game.onRaceStarted = [&](const std::string& level, int stage) { told.push_back({"Started", level, stage}); };
    game.onRaceFinished = [&](const RaceResult& r) {
      run.races.push_back({r, heard, told, SavedStage()});
      heard.clear();
      told.clear();
    };
    game.Start();
    run.finished = true;
    while (run.finished && static_cast<int>(run.races.size()) < maxRaces &&
           (run.races.empty() || run.races.back().savedStage < untilStage))
      run.finished = game.PlayHeadless(static_cast<int>(run.races.size()) + 1, 300.0);
    run.gameSeconds = engine.time().unscaledTime;
  }
  run.saveBytes = ReadBytes(SavePath());
  run.analyticsBytes = ReadBytes(sdk::analytics::AnalyticsService::QueueFile());
  Orbek::Random::Random::ClearGlobalSeed();
  sdk::analytics::AnalyticsService::ResetForTests();
  return run;
}

int LevelIndex(int stage) {
  const int n = static_cast<int>(kLevels.size());
  return stage < n ? stage : kLoopBack + (stage - kLoopBack) % (n - kLoopBack);
}
int Variation(int stage) {
  const int n = static_cast<int>(kLevels.size());
  return stage < n ? 0 : (stage - kLoopBack) / (n - kLoopBack);
}

std::string Describe(const Playthrough& run) {
  std::string s;
  for (const Race& r : run.races) s += "  " + Session::Describe(r.result) + "\n";
  return s;
}

// With this seed the autopilot loses a race on the way through the list.
constexpr std::uint64_t kSeed = 1;

class FullCycle : public ::testing::Test {
 protected:
  // Every level won once (a lost race replays its level), then the first
  // race of the loop: the loop-back level in its second variation. A race
  // is lost on the way, so both outcomes are scored.
  static int UntilStage() { return static_cast<int>(kLevels.size()) + 1; }
  static int MaxRaces() { return 3 * UntilStage(); }
  static void SetUpTestSuite() { run = new Playthrough(Play(kSeed, UntilStage(), MaxRaces())); }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  static Playthrough* run;
};
Playthrough* FullCycle::run = nullptr;

TEST_F(FullCycle, EveryRaceFinishesAndScoresTheStage) {
  std::printf("[full cycle] %zu races in %.0f game seconds:\n%s", run->races.size(), run->gameSeconds,
              Describe(*run).c_str());
  ASSERT_TRUE(run->finished) << "a race did not finish: the autopilot got stuck\n" << Describe(*run);
  ASSERT_FALSE(run->races.empty());
  ASSERT_GE(kLevels.size(), 2u);
  ASSERT_LT(kLoopBack, static_cast<int>(kLevels.size()));
  ASSERT_GE(run->races.back().savedStage, UntilStage()) << Describe(*run);
  const auto lost = std::count_if(run->races.begin(), run->races.end(), [](const Race& r) { return r.result.place > 0; });
  EXPECT_GT(lost, 0) << "this seed's run should include a loss, or the loss rules go unchecked\n" << Describe(*run);

  int stage = 0;
  for (const Race& race : run->races) {
    const RaceResult& r = race.result;
    SCOPED_TRACE(Session::Describe(r));
    EXPECT_EQ(r.level, kLevels[LevelIndex(stage)]);
    EXPECT_EQ(r.racers, 4);
    ASSERT_GE(r.place, 0);
    ASSERT_LT(r.place, 4);
    const bool won = r.place == 0;
    // A lost race replays the same stage (the main scene does not progress on a loss).
    const int next = won ? stage + 1 : stage;
    EXPECT_EQ(race.savedStage, next) << "the save file";
    EXPECT_EQ(r.stageAfter, next) << "the save record in memory";
    stage = next;
  }
}

TEST_F(FullCycle, EachRaceAnnouncesItsLevelWithTheFlowsTexts) {
  int stage = 0;
  std::vector<std::string> texts;
  for (const Race& race : run->races) {
    SCOPED_TRACE(Session::Describe(race.result));
    const std::string level = kLevels[LevelIndex(stage)];
    const std::string v = std::to_string(Variation(stage));
    const std::string s = std::to_string(stage);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Loaded", "Finished loading Level_" + s + " (" + level + "_" + v + ")"},
        {"Started", level + " started"},
        // A loss is announced as the level's end (LevelWon) and then as a failure.
        {"Won", "Level_" + s + " complete (" + level + "_" + v + ")"}};
    const bool won = race.result.place == 0;
    if (!won) expected.push_back({"Failed", "Level_" + s + " failed (" + level + " " + v + ")"});
    // The session tells its owner (the page of the browser build) of the first two.
    ASSERT_EQ(race.told.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(race.told[i].kind, expected[i].first);
      EXPECT_EQ(race.told[i].text, level);
      EXPECT_EQ(race.told[i].stage, stage);
    }
    ASSERT_EQ(race.heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(race.heard[i].kind, expected[i].first);
      EXPECT_EQ(race.heard[i].text, expected[i].second);
      EXPECT_EQ(race.heard[i].stage, stage) << "the stage before any advance";
      texts.push_back(race.heard[i].text);
    }
    if (won) ++stage;
  }
  // The loop: the race after the last level is the loop-back level's next variation.
  ASSERT_GE(run->races.size(), kLevels.size() + 1);
  const std::string n = std::to_string(kLevels.size());
  EXPECT_EQ(run->races.back().heard.front().text, "Finished loading Level_" + n + " (" + kLevels[kLoopBack] + "_1)");
  // What the README tells players: after Track12 comes Track04.
  EXPECT_EQ(kLevels.back(), "Track12");
  EXPECT_EQ(run->races.back().result.level, "Track04");

  // The analytics queue got every level text as a completed progression step, in order.
  std::vector<std::string> queued;
  std::istringstream lines(run->analyticsBytes);
  for (std::string line; std::getline(lines, line);) {
    const engine::Json j = engine::Json::parse(line);
    if (j.value("event", "") != "progression") continue;
    EXPECT_EQ(j.value("status", ""), "Complete") << line;
    queued.push_back(j["progression"][0].get<std::string>());
  }
  EXPECT_EQ(queued, texts);
}

// Out of the fixture, so that its own process does not play the whole
// list first: the first levels twice over, from the same seed.
TEST(FullCycleSeed, TheSameSeedPlaysTheSameRacesAndWritesTheSameBytes) {
  const Playthrough first = Play(kSeed, 4, 14);
  const Playthrough again = Play(kSeed, 4, 14);
  ASSERT_TRUE(first.finished) << Describe(first);
  ASSERT_GE(first.races.size(), 4u) << Describe(first);
  ASSERT_EQ(again.races.size(), first.races.size()) << "first:\n" << Describe(first) << "again:\n" << Describe(again);
  for (std::size_t i = 0; i < again.races.size(); ++i) {
    EXPECT_EQ(Session::Describe(again.races[i].result), Session::Describe(first.races[i].result));
    EXPECT_EQ(again.races[i].heard.size(), first.races[i].heard.size());
  }
  EXPECT_FALSE(first.saveBytes.empty());
  EXPECT_EQ(again.saveBytes, first.saveBytes);
  EXPECT_EQ(again.analyticsBytes, first.analyticsBytes);
}

// The autopilot plays like a person, not a machine: over a handful of seeds
// it both wins and loses, and whatever its form it always finishes.
TEST(FullCycleAutopilot, WinsSomeAndLosesSomeAndAlwaysFinishes) {
  int wins = 0, losses = 0;
  std::string all;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const Playthrough r = Play(seed, 3, 4);
    all += "seed " + std::to_string(seed) + ":\n" + Describe(r);
    EXPECT_TRUE(r.finished) << all;
    for (const Race& race : r.races) (race.result.place == 0 ? wins : losses) += 1;
  }
  std::printf("[full cycle] %d wins, %d losses\n%s", wins, losses, all.c_str());
  EXPECT_GT(wins, 0) << all;
  EXPECT_GT(losses, 0) << all;
}

}  // namespace
