#pragma once
// A recorded race: what decides it, and what it came to.
//
// What decides it, from the frame in which the level's scene loaded: the
// content version, the level and stage, the loop's clock at that moment,
// the seed of every random stream made from then on, the scaled time of
// every frame and the human's steering reading at every physics step. Given
// those, the same build plays the same race again, step for step.
//
// What it came to: the place, the steps at which the race started (the
// first steering) and the human crossed the line, the race line as printed,
// the human racer's path (position and vehicle kind per step, from the start
// to the finish: the ghost drives it) and a 16-bit check of every racer's
// pose per step, which finds the first step at which a replay parts from the
// recording.
//
// The file (".replay"): the bytes "RACERRPL", a format version byte, the
// fields in a fixed order as little-endian varints, strings and floats, runs
// for the frames, the steering and the kinds, second differences for the
// path, and a 64-bit check of all the bytes before it. Reading it checks
// everything: a damaged, truncated, oversized or foreign file is a
// ReplayError saying what is wrong, never a crash.
#include <glm/glm.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Replay {
  static constexpr int kFormatVersion = 1;
  static constexpr std::size_t kMaxBytes = 1u << 20;  // a 20-minute race is well under it
  static constexpr std::size_t kMaxSteps = 60000;     // 20 minutes of 0.02 s steps
  static constexpr std::size_t kMaxFrames = 2000000;  // frames in a level, pauses included
  static constexpr std::size_t kMaxSeeds = 4096;
  static constexpr std::size_t kMaxKinds = 32;
  static constexpr float kPathUnit = 1.0f / 256.0f;   // world units per path step of the ghost

  struct Seed {
    std::string stream;  // "" for an unnamed one
    std::uint64_t seed = 0;
    friend bool operator==(const Seed&, const Seed&) = default;
  };
  struct Input {
    float steering = 0.0f;
    bool held = false;
    friend bool operator==(const Input&, const Input&) = default;
  };
  struct Pose {
    glm::ivec3 at{0};  // in kPathUnit
    std::uint8_t kind = 0;  // index into kinds
    friend bool operator==(const Pose&, const Pose&) = default;
    glm::vec3 Position() const { return glm::vec3(at) * kPathUnit; }
    static glm::ivec3 Quantize(glm::vec3 p);
  };

  std::string contentVersion;
  std::string level;  // the level scene's name, "Track01"
  int stage = 0;
  float stepSeconds = 0.02f;  // the physics step it was played with
  // Bodies were drawn between steps (a window): what the frames' code saw of
  // them, and so the race, depends on it.
  bool interpolated = false;
  // The loop's clock as the level's scene began to load.
  double gameTime = 0.0, fixedTime = 0.0, accumulator = 0.0;
  std::vector<Seed> seeds;

  int place = 0;   // 0-based
  int racers = 0;
  int startStep = 0;   // the step of the first steering
  int finishStep = 0;  // the step the human crossed the line in
  std::string line;    // the race line as printed when it was recorded

  std::vector<float> frames;  // scaled seconds per frame, the load's frame first
  std::vector<Input> steps;   // per physics step from the load
  std::vector<std::string> kinds;
  std::vector<Pose> path;     // per step from startStep
  std::vector<std::uint8_t> trace;  // per step from the load

  double FinishSeconds() const { return (finishStep - startStep) * static_cast<double>(stepSeconds); }
  friend bool operator==(const Replay&, const Replay&) = default;
};

std::string EncodeReplay(const Replay& replay);
// Throws ReplayError for anything but a whole, well-formed replay of this
// format version.
Replay DecodeReplay(std::string_view bytes);

// The same bytes with their closing check made good again (at least the
// check's eight bytes long): how a fuzzer or a test gets past the check to
// the fields behind it.
std::string ResealReplay(std::string_view bytes);

// Seconds for the race line and the messages: "38.42 s".
std::string FormatSeconds(double seconds);
