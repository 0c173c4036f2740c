// Recordings of real races on the real content, headless.
//
// A race recorded in the middle of a run (the game has played other levels
// before it) plays again in a fresh game to the same place, time and race
// line, step for step. The ghost of a best run drives the level beside the
// player without touching the race: the same lines with it and without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiLabel.h"
#include "game/foundations/views/Random.h"
#include "game/race/Player.h"
#include "game/replay/Ghost.h"
#include "game/replay/ReplayStore.h"
#include "game/session/ReplayRun.h"
#include "game/session/Session.h"
#include "game/settings/Settings.h"

namespace {

namespace fs = std::filesystem;
const std::string kContent = RACER_SOURCE_CONTENT_DIR;

Replay ReadBack(const fs::path& p) { return DecodeReplay(*engine::FileAccess::ReadAll(p)); }

TEST(ReplayScenario, TheSecondRaceOfARunReplaysInAFreshGameStepForStep) {
  engine::TemporaryDataDirectory data;
  Orbek::Random::Random::SetGlobalSeed(3);
  std::vector<RaceResult> results;
  {
    engine::Engine engine;
    Session game(engine, kContent);
    game.Start();
    ASSERT_TRUE(game.PlayHeadless(2));
    results = game.Results();
  }
  Orbek::Random::Random::ClearGlobalSeed();
  const Replay recorded = ReadBack(ReplayStore::LastPath());
  EXPECT_EQ(recorded.level, results[1].level);
  EXPECT_EQ(recorded.place, results[1].place);
  EXPECT_EQ(recorded.line, Session::Describe(results[1]));
  EXPECT_GT(recorded.startStep, 0);
  // The ghost's path covers the race, a pose a step.
  EXPECT_NEAR(static_cast<double>(recorded.path.size()), recorded.finishStep - recorded.startStep, 1.0);

  const ReplayVerdict verdict = ReplayHeadless(kContent, recorded);
  EXPECT_TRUE(verdict.Matches()) << ::testing::PrintToString(verdict.mismatches);
  EXPECT_EQ(verdict.played.place, results[1].place);
  EXPECT_EQ(RaceLineBody(verdict.played.line), RaceLineBody(Session::Describe(results[1])));
}

// Races `races` races from stage 0 in the current data folder and notes
// what the ghost did meanwhile.
struct Watched {
  std::vector<std::string> lines;
  int ghostSteps = -1;          // the furthest step of its path it showed
  std::set<std::string> kinds;  // the kinds it drove
  bool ghostTouchable = false;  // it had a collider or a racer component
  std::string tag;
};

Watched Race(int races) {
  Orbek::Random::Random::SetGlobalSeed(9);
  StartAtStage(0);
  Watched w;
  {
    engine::Engine engine;
    Session game(engine, kContent);
    game.onRaceFinished = [&](const RaceResult& r) { w.lines.push_back(Session::Describe(r)); };
    game.Start();
    engine.SetFixedFrameTime(engine.time().fixedDeltaTime);
    for (int frame = 0; static_cast<int>(w.lines.size()) < races && frame < 100000; ++frame) {
      game.Pilot().Step();
      engine.Frame();
      Ghost* ghost = engine.FindObjectOfType<Ghost>();
      if (!ghost) continue;
      w.ghostSteps = std::max(w.ghostSteps, ghost->ShownStep());
      if (!ghost->ShownKind().empty()) w.kinds.insert(ghost->ShownKind());
      std::vector<engine::Collider*> colliders;
      ghost->gameObject().GetComponentsInChildren(colliders, true);
      w.ghostTouchable |= !colliders.empty() || ghost->GetComponentInChildren<Player>(true) != nullptr;
      if (auto* label = ghost->GetComponentInChildren<engine::UiLabel>(true)) w.tag = label->Text();
    }
  }
  Orbek::Random::Random::ClearGlobalSeed();
  return w;
}

TEST(ReplayScenario, TheGhostOfTheBestRunDrivesAlongAndChangesNothing) {
  engine::TemporaryDataDirectory data;
  const Watched first = Race(1);  // no best yet: no ghost
  EXPECT_EQ(first.ghostSteps, -1);
  const Replay best = ReadBack(ReplayStore::BestPath("Track01"));
  const std::string saved = *engine::FileAccess::ReadAll(ReplayStore::BestPath("Track01"));

  const Watched with = Race(2);
  EXPECT_GT(with.ghostSteps, static_cast<int>(best.path.size()) / 2);
  EXPECT_FALSE(with.kinds.empty());
  for (const std::string& k : with.kinds) EXPECT_NE(std::find(best.kinds.begin(), best.kinds.end(), k), best.kinds.end()) << k;
  EXPECT_FALSE(with.ghostTouchable);
  EXPECT_EQ(with.tag, "Best");

  // Switched off, and from the same best run: no ghost, the same races.
  engine::FileAccess::WriteAtomically(ReplayStore::BestPath("Track01"), saved);
  Settings::Forget();
  Settings::Set([] {
    SettingsValues v;
    v.ghost = false;
    return v;
  }());
  const Watched without = Race(2);
  Settings::Forget();
  EXPECT_EQ(without.ghostSteps, -1);
  EXPECT_EQ(with.lines, without.lines);
}

}  // namespace
