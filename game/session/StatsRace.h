#pragma once
// One race for the race statistics: a fresh engine on the real content, the
// saved stage set to the level's, the autopilot at a given skill, one seed.
// It watches the finish line until every racer has crossed it (the AI racers
// drive on after the human's finish), or until the cap.
//
// The race never sees the player's data folder: the save and the event
// queues it writes go to a temporary folder that is removed afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "game/session/Autopilot.h"

struct StatsRace {
  std::string level;          // the level scene that was played
  int place = -1;             // the human's, 0-based; -1 when it did not finish
  int racers = 0;
  // Seconds of game time from the start (the first input) to crossing the
  // line; -1 for one that did not cross before the cap.
  double humanTime = -1;
  double bestRivalTime = -1;  // the first AI racer across the line
  double slowestTime = -1;    // the last racer across; -1 if somebody never crossed
  int coins = 0;              // collected by the human
  std::string vehicles;       // the kinds the human drove, in order: "Car>Flyer>Car"
  bool overCap = false;       // somebody was still out when the cap ran out
  std::string stillOut;       // then: who, and where along z, "Player Racer at z 312 of 470"
  std::string error;          // what the race threw, if it threw
  double gameSeconds = 0;     // game time from the start until the last crossing or the cap
};

struct StatsRaceSettings {
  std::string contentRoot;
  int stage = 0;                 // the saved stage the race is played at
  std::uint64_t seed = 1;
  Autopilot::Skill skill;
  double capSeconds = 120.0;     // of game time after the start
  double startWithin = 20.0;     // game seconds from boot to the first input
};

// Plays the race; a race that throws comes back with `error` set.
StatsRace PlayStatsRace(const StatsRaceSettings& settings);
