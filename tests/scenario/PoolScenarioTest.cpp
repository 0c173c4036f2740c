// Effects and shots come from pools, and that must change nothing a race
// decides: the same seed plays the same races to the same lines and writes
// the same save with pools as without, while the pools hand copies out
// again (the third race drives a tank, whose shells and blasts go round).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/ObjectPool.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/foundations/views/Random.h"
#include "game/levels/SaveGameSystem.h"
#include "game/session/Session.h"
#include "sdk/analytics/AnalyticsService.h"

namespace {

struct Played {
  std::vector<std::string> lines;
  std::string save;
  engine::ObjectPools::Counts counts;
};

Played Play(bool pools) {
  engine::TemporaryDataDirectory data;
  sdk::analytics::AnalyticsService::ResetForTests();
  sdk::analytics::AnalyticsService::SetClock([] { return std::int64_t{1766448000000}; });
  Orbek::Random::Random::SetGlobalSeed(42);
  engine::ObjectPools::SetEnabled(pools);
  Played run;
  {
    engine::Engine engine;
    engine::Input::SetScreenSize(540, 960);
    Session game(engine, RACER_SOURCE_CONTENT_DIR);
    game.Start();
    EXPECT_TRUE(game.PlayHeadless(3, 300.0));
    for (const RaceResult& r : game.Results()) run.lines.push_back(Session::Describe(r));
    if (auto* p = engine.FindSubsystem<engine::ObjectPools>()) run.counts = p->counts();
  }
  const std::string path =
      engine::Application::IsDevelopmentBuild() ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  run.save = bytes.str();
  engine::ObjectPools::SetEnabled(true);
  Orbek::Random::Random::ClearGlobalSeed();
  sdk::analytics::AnalyticsService::ResetForTests();
  return run;
}

TEST(PooledRace, PlaysTheSameRacesAndWritesTheSameSaveAsWithoutPools) {
  const Played without = Play(false);
  const Played with = Play(true);
  ASSERT_EQ(without.lines.size(), 3u);
  EXPECT_EQ(with.lines, without.lines);
  EXPECT_FALSE(without.save.empty());
  EXPECT_EQ(with.save, without.save);
  EXPECT_EQ(without.counts.reused, 0u);
  EXPECT_GT(with.counts.reused, with.counts.built) << "most blasts and shells should be copies used again";
  EXPECT_EQ(with.counts.refused, 0u);
}

}  // namespace
