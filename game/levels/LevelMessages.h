#pragma once
// The level's life cycle on the event bus: loaded, started, won, failed.
// Subscribers to LevelEnded receive LevelWon and LevelFailed; subscribers to
// LevelMessage receive them all.
//
// Constructing a LevelLoaded, LevelStarted, LevelWon or LevelFailed reports
// its log text as a completed progression step to analytics and as a custom
// event to attribution, before it is ever sent.
#include <string>

#include "game/foundations/eventbus/Message.h"

class LevelMessage : public Message {
 public:
  std::string levelName;    // the level scene's name
  int stage = 0;            // the stage when sent, before any advance
  int levelIndex = 0;       // index into the level list
  int levelVariation = 0;   // how many times the looped levels have been passed

 protected:
  LevelMessage(std::string levelName, int stage, int levelIndex, int levelVariation);
  // Sets the log text, then makes the two reports.
  void Report(std::string text);
};

// "Finished loading Level_{stage} ({levelName}_{levelVariation})"
class LevelLoaded : public LevelMessage {
 public:
  LevelLoaded(std::string levelName, int stage, int levelIndex, int levelVariation);
};

// "{levelName} started"
class LevelStarted : public LevelMessage {
 public:
  LevelStarted(std::string levelName, int stage, int levelIndex, int levelVariation);
};

// No log text and no reports; only its two subclasses are sent.
class LevelEnded : public LevelMessage {
 public:
  LevelEnded(std::string levelName, int stage, int levelIndex, int levelVariation);
};

// "Level_{stage} complete ({levelName}_{levelVariation})"
class LevelWon : public LevelEnded {
 public:
  LevelWon(std::string levelName, int stage, int levelIndex, int levelVariation);
};

// "Level_{stage} failed ({levelName} {levelVariation})"
class LevelFailed : public LevelEnded {
 public:
  LevelFailed(std::string levelName, int stage, int levelIndex, int levelVariation);
};
