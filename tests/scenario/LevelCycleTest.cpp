// Five races of the real game (and the start of a sixth), headless, through the whole level cycle:
// race, win screen, continue, unlock screen with its bar, the advert (shown
// or skipped as the pacing says), the reload. Coins are saved after every
// race, the bar moves by the stage raced, and of a fresh install's first
// five races only the third is followed by an advert.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/JsonLinesQueue.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/economy/UnlockView.h"
#include "game/foundations/views/Random.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"
#include "game/services/AdMediationManager.h"
#include "game/services/EventManager.h"
#include "game/session/Session.h"
#include "sdk/ads/AdService.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/attribution/AttributionService.h"

namespace {

struct Race {
  RaceResult result;
  int savedCoins = -1;
  float prev = -1, current = -1;  // the unlock bar for this race
  int advertsBefore = 0;          // interstitials shown before this race finished
};

int SavedCoins() {
  const bool dev = engine::Application::IsDevelopmentBuild();
  auto read = Persistent::ReadSaveFile(dev ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath(), !dev);
  if (!read.record || !read.record->walletData || read.record->walletData->empty()) return 0;
  return read.record->walletData->front();
}

int QueueLines(const char* event) {
  int n = 0;
  for (const auto& line : engine::JsonLinesQueue::ReadLines(sdk::ads::AdService::QueueFile()))
    if (nlohmann::json::parse(line)["event"] == event) ++n;
  return n;
}

TEST(LevelCycle, FiveRacesSaveTheCoinsMoveTheBarAndPaceTheAdverts) {
  engine::TemporaryDataDirectory data;
  sdk::analytics::AnalyticsService::ResetForTests();
  sdk::attribution::AttributionService::ResetForTests();
  sdk::ads::AdService::ResetForTests();
  AdMediationManager::ResetForTests();
  Orbek::Random::Random::SetGlobalSeed(3);

  std::vector<Race> races;
  std::vector<double> opened, closed, mainLoads;
  {
    engine::Engine engine;
    engine::Input::SetScreenSize(540, 960);
    Session game(engine, RACER_SOURCE_CONTENT_DIR);
    engine.sceneLoaded.Add([&](engine::Scene s, engine::LoadSceneMode mode) {
      if (mode == engine::LoadSceneMode::Single && s.name() == "Main") mainLoads.push_back(engine.time().unscaledTime);
    });
    game.onRaceFinished = [&](const RaceResult& r) {
      Race race{r, SavedCoins()};
      if (auto* unlock = engine.FindObjectOfType<UnlockView>(true)) {
        race.prev = unlock->PrevProgress();
        race.current = unlock->CurrentProgress();
      }
      race.advertsBefore = AdMediationManager::interstitialVideosWatched;
      races.push_back(race);
      // The event manager outlives the reloads: listen once, after the first race.
      if (races.size() == 1) {
        EventManager::StartListening("Interstitial Opened", EventListener<>({&opened}, [&] {
                                       opened.push_back(engine.time().unscaledTime);
                                     }));
        EventManager::StartListening("Interstitial Closed", EventListener<>({&closed}, [&] {
                                       closed.push_back(engine.time().unscaledTime);
                                     }));
      }
    };
    game.Start();
    // The sixth race shows that the fifth led on: its advert, its reload.
    ASSERT_TRUE(game.PlayHeadless(6, 300.0));
  }

  std::string lines;
  for (const Race& r : races) lines += Session::Describe(r.result) + "\n";
  SCOPED_TRACE(lines);
  ASSERT_EQ(races.size(), 6u);

  // Coins: every race's count is in the save as soon as the race is scored.
  int total = 0;
  for (const Race& r : races) {
    total += r.result.coins;
    EXPECT_EQ(r.savedCoins, total) << "race " << r.result.number;
  }
  EXPECT_GT(total, 0) << "the autopilot collects coins";

  // The bar, by the stage raced: the first item completes at stage 1, the
  // next at stage 3, the third at stage 6.
  const std::pair<float, float> bar[] = {{0, 0.5f}, {0.5f, 1}, {0, 0.5f}, {0.5f, 1}, {0, 1 / 3.0f}, {1 / 3.0f, 2 / 3.0f}};
  for (const Race& r : races) {
    const int stage = r.result.stageAfter - (r.result.place == 0 ? 1 : 0);
    ASSERT_LT(stage, 6);
    EXPECT_FLOAT_EQ(r.prev, bar[stage].first) << "race " << r.result.number;
    EXPECT_FLOAT_EQ(r.current, bar[stage].second) << "race " << r.result.number;
  }

  // Adverts: asked for after every race, one in three races at most (so
  // after the third here, and not again by the fifth), and each one closed
  // before the reload that follows it.
  EXPECT_EQ(QueueLines("loadInterstitial"), 5);
  EXPECT_EQ(races[2].advertsBefore, 0);
  EXPECT_EQ(races[3].advertsBefore, 1) << "the third race's advert";
  EXPECT_EQ(AdMediationManager::interstitialVideosWatched, 1);
  EXPECT_EQ(QueueLines("showInterstitial"), 1);
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  for (double t : closed) {
    auto reload = std::find_if(mainLoads.begin(), mainLoads.end(), [t](double load) { return load >= t; });
    EXPECT_NE(reload, mainLoads.end()) << "no reload after the advert that closed at " << t;
  }
  // One main scene per race.
  EXPECT_EQ(mainLoads.size(), 6u);

  Orbek::Random::Random::ClearGlobalSeed();
  sdk::ads::AdService::ResetForTests();
  AdMediationManager::ResetForTests();
  sdk::analytics::AnalyticsService::ResetForTests();
  sdk::attribution::AttributionService::ResetForTests();
}

}  // namespace
