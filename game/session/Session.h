#pragma once
// One run of the game from content: boots the start-up scene, watches races
// end across main-scene reloads, and can play whole races headless with the
// autopilot. The executable and the scenario tests share it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/session/Autopilot.h"

class ReplaySystem;

struct RaceResult {
  int number = 0;        // 1 for the first race of the run
  std::string level;     // level scene name, "Track01"
  int place = 0;         // 0-based, as the finish announces it
  int racers = 0;
  int stageAfter = 0;    // the saved stage once the race was scored
  int coins = 0;         // currency units the player collected in the race
  std::string vehicles;  // the kinds the player drove, in order: "Car>Flyer>Car"
};

class Session {
 public:
  // Installs the content from `contentRoot` into `engine` and the UI system.
  Session(engine::Engine& engine, const std::string& contentRoot);

  void Start();  // loads the first scene of the build list
  const std::vector<RaceResult>& Results() const { return results_; }
  std::function<void(const RaceResult&)> onRaceFinished;
  // The level that the saved stage chose has loaded; its race has started
  // (the player's first steering). Level scene name and stage.
  std::function<void(const std::string&, int)> onLevelLoaded;
  std::function<void(const std::string&, int)> onRaceStarted;

  // Plays with the autopilot at one physics step per frame until `races`
  // races have finished. False when a race takes longer than
  // `maxGameSecondsPerRace` (the autopilot is stuck), with a log line.
  bool PlayHeadless(int races, double maxGameSecondsPerRace = 600.0);

  static std::string Describe(const RaceResult& r);

  // The headless player, to set its skill before the races.
  Autopilot& Pilot() { return pilot_; }
  // Records every race (kept in the data folder's replays/), or plays one.
  ReplaySystem& Replays() { return *replays_; }

 private:
  void Finished(int place);
  void WatchVehicles();
  static long long WalletTotal();
  long long walletsAtLevelStart_ = 0;
  std::string vehicles_;  // of the race under way
  engine::Engine& engine_;
  ReplaySystem* replays_ = nullptr;
  std::string contentVersion_;
  void SummonGhost(const std::string& level);
  Autopilot pilot_;
  std::vector<RaceResult> results_;
};

// Writes `stage` into the save (keeping the wallets) before the game reads it.
void StartAtStage(int stage);
