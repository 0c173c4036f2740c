#pragma once
// Records every race, or plays one recording again. A part of the engine's
// loop, so it sees each frame's time and each physics step, and the seams
// the race's input comes through: the random seed source and the human's
// steering (SteeringFeed).
//
// Recording begins as a level's scene starts to load (its objects draw
// their seeds as they are made) and ends when the human crosses the line:
// the finished Replay goes to onRecorded. A level left before the finish
// records nothing.
//
// Playing: the game is started at the replay's stage; as its level starts to
// load, the recorded clock is put back, every random stream gets its
// recorded seed, each physics step's steering is the recorded one, and the
// caller runs each frame with NextFrame()'s time. Every step's check is
// compared with the recording's, so the first step that differs is known.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "game/replay/Replay.h"
#include "game/race/SteeringFeed.h"

class ReplaySystem : public engine::EngineSubsystem {
 public:
  ReplaySystem() = default;
  ~ReplaySystem() override;

  // Starts watching `engine`'s loads; `contentVersion` goes into every recording.
  void Attach(engine::Engine& engine, std::string contentVersion);

  // Recordings of finished races (not while playing one).
  std::function<void(const Replay&)> onRecorded;

  // Plays `replay` from the next load of a level on.
  void Play(Replay replay);
  bool Playing() const { return playing_.has_value(); }
  const Replay* PlayingReplay() const { return playing_ ? &*playing_ : nullptr; }
  // While playing, once the level has begun: the scaled time to run the next
  // frame with. Nothing before the level's load and after the finish.
  std::optional<float> NextFrame();
  // The recording ran out or the finish came.
  bool PlaybackOver() const { return playedFinish_ || (playing_ && inLevel_ && nextFrame_ >= playing_->frames.size()); }

  // What a replay came to, beside what it was recorded to.
  struct Outcome {
    bool finished = false;
    int place = 0;
    int racers = 0;
    int startStep = -1;
    int finishStep = 0;
    std::string line;
    int firstDifference = -1;  // the first step whose check differs; -1 none
    std::string level;         // the level that loaded
  };
  const Outcome& Played() const { return outcome_; }

  // The human crossed the line: `line` is the race line as printed.
  void Finished(int place, int racers, const std::string& line);
  // Steps since the level's load began, during a physics step.
  int StepIndex() const;

  void BeginFrame() override;
  void PhysicsStep(float dt) override;

  // An 8-bit check of every racer's pose now (the same the recordings keep):
  // a race that parts from its recording shows within a step or two.
  static std::uint8_t RacersCheck();

 private:
  void Loading(const engine::BuildEntry& entry, engine::LoadSceneMode mode);
  SteeringReading Steer(const SteeringReading& read);
  std::uint64_t Seed(std::string_view stream, std::uint64_t seed);
  void Stop();

  engine::Engine* engine_ = nullptr;
  engine::ListenerToken loadingToken_ = 0;
  std::string contentVersion_;
  std::optional<Replay> tape_;     // the race being recorded
  std::optional<Replay> playing_;  // the race being played
  bool inLevel_ = false;           // from the level's load to the finish
  long long loadStep_ = 0;         // the engine's step count as the level began to load
  std::size_t nextFrame_ = 0;
  std::map<std::string, std::deque<std::uint64_t>, std::less<>> seedsLeft_;
  bool playedFinish_ = false;
  Outcome outcome_;
};

// The content's version: a hash of every content file (names and bytes),
// worked out once per folder; 16 hex digits.
std::string ContentVersion(const std::string& contentRoot);
