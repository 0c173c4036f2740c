#pragma once
// The headless player. It looks at the track ahead of the human racer and
// steers through the joystick exactly as a finger would: a press in the
// joystick's region, then drags left and right. On the screens after a race
// it taps the continue button.
//
// It plays like a person of uneven form: at the start of every race it draws
// that race's form from the game's seeded random numbers (how far ahead it
// looks, how keen it is on boosters, whether it bothers going round walls), so
// it wins some races and loses others, and the same seed plays the same
// races. Crates are always avoided and a racer pinned against something is
// steered free, so it never gets stuck.
//
// At each pair of transformer gates it picks a gate by taste: it rates what
// each gate's vehicle kind would make of the stretch up to the next pair
// (its speed, the pads it could take, the crates it would have to go round
// or shove, the barricades a turret clears, none of it for a flyer) and
// takes the better one with the race's gateSkill, the other otherwise. It
// drives what it has: a flyer ignores what lies on the road, a tank the
// light boxes it shoots, and a vehicle that steers little plans further ahead.
//
// How good it is as a whole is its Skill: the ranges the forms are drawn
// from and how late it reacts. The headless game plays Uneven(); the race
// statistics compare Best(), Average() and Idle() (one touch to start the
// race, then hands off the screen).
#include <glm/glm.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TransformFeed.h"
#include "game/foundations/views/Random.h"

class PlayerController;
namespace engine {
class Joystick;
class UiButton;
}

class Autopilot {
 public:
  // One race's way of playing.
  struct Form {
    float lookAhead = 26.0f;     // units of track it plans over
    float boosterChance = 0.8f;  // share of boosters it goes for
    float wallChance = 0.7f;     // share of walls it steers round instead of through
    float gateSkill = 0.8f;      // chance of taking the better gate of a pair
  };

  // A share or a distance drawn per race: from + span * u, u uniform in [0, 1).
  struct Range {
    float from = 0.0f;
    float span = 0.0f;
    float Draw(float u) const { return from + span * u; }
  };

  struct Skill {
    Range lookAhead{14.0f, 16.0f};     // units of track planned over
    Range boosterChance{0.2f, 0.75f};  // share of boosters it goes for
    Range wallChance{0.15f, 0.8f};     // share of walls it steers round
    Range gateSkill{0.45f, 0.5f};      // chance of taking the better gate of a pair
    // Seconds of game time between what it sees and its finger moving; a
    // typical thumb on a phone is 0.15-0.3 s.
    float reaction = 0.0f;
    // One touch to start the race, then never another: the driver who does
    // not steer.
    bool idle = false;

    static Skill Uneven() { return {}; }
    static Skill Best() { return {{30.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, 0.0f, false}; }
    static Skill Average() { return {{16.0f, 8.0f}, {0.4f, 0.5f}, {0.3f, 0.5f}, {0.45f, 0.4f}, 0.2f, false}; }
    static Skill Idle() {
      Skill s;
      s.idle = true;
      return s;
    }
  };

  // What the pilot plans around, read once per race (a broken wall or a
  // destroyed piece reads as absent; a patrolling crate is followed where it goes).
  struct Piece {
    enum class Kind { Crate, Booster, Wall, Coin, Gate } kind;
    glm::vec3 at{0.0f};
    engine::ObjectId id;
    bool wanted = false;     // boosters to take, walls to avoid, the gate to go through: decided once per race
    bool light = false;      // a crate a tank's shells blow away (a barricade's box)
  };

  // What the vehicle in use can do, for the lane choice.
  struct Drives {
    bool flies = false;       // over everything on the road, boosters included
    bool shoots = false;      // light crates and walls are no bother
    float steering = 30.0f;   // its maxSteeringAngle, degrees
  };
  // What a vehicle kind is, read from its template.
  struct KindTraits {
    Drives drives;
    float speed = 14.0f;      // its target speed, units per second
    float boostFactor = 1.5f;
  };

  Autopilot();

  // Pushes this frame's pointer events into engine::Input (call before
  // Engine::Frame, as the window's event pump would).
  void Step();

  // Desired steering, -1..1, for a racer at `position` moving at `velocity`
  // toward a lane at x = `targetX` (exposed for tests).
  static float SteerToward(glm::vec3 position, glm::vec3 velocity, float targetX);
  // The lane, x, a racer at `position` should head for given the pieces
  // ahead and its form; `current` is the lane it is heading for now, kept
  // unless another is clearly better (exposed for tests).
  static float ChooseLane(glm::vec3 position, float current, const std::vector<Piece>& pieces, const Form& form,
                          const Drives& drives);
  static float ChooseLane(glm::vec3 position, float current, const std::vector<Piece>& pieces, const Form& form);
  // Seconds a racer of `kind` would roughly take through the gate at `gateX`
  // and on from `fromZ` to `toZ`, given the pieces there: the rating the
  // gate taste compares (exposed for tests).
  static float RateStretch(const KindTraits& kind, float gateX, float fromZ, float toZ,
                           const std::vector<Piece>& pieces);

  // Seconds of unscaled time a screen's button stays in reach before the
  // pilot taps it, and it then also waits for the unlock bar to fill: 0
  // taps at once (headless); in a window about a watching player's glance.
  void SetScreenDwell(float seconds) { screenDwell_ = seconds; }

  const Form& CurrentForm() const { return form_; }
  // Takes effect from the next race on.
  void SetSkill(const Skill& skill) { skill_ = skill; }
  const Skill& CurrentSkill() const { return skill_; }

 private:
  void Steer();
  bool TapContinue();
  void Release();
  void NewRace(PlayerController& controller);
  void ChooseGates();
  float Delayed(float steer, float frameTime);

  static constexpr int kFinger = 1;
  Orbek::Random::Random random_;
  Skill skill_;
  Form form_;
  std::deque<float> late_;   // steering still on its way to the finger, oldest first
  bool handsOff_ = false;    // an idle driver that has started its race
  void Look(glm::vec3 p, float sight);

  std::vector<Piece> pieces_;
  std::vector<Piece> inSight_;  // this frame's pieces within the farthest sight, in the same order
  // What a step looks at, so that a long level costs what lies ahead: the
  // crates (they move, and are followed), and the rest by z as placed (they
  // stay where they are), each by its place in pieces_; a piece found gone
  // is marked, never looked up again.
  std::vector<std::uint32_t> crates_, byZ_, found_;
  // The crates' transforms, reported when they move: a crate's place is read
  // again only then.
  std::unique_ptr<engine::TransformFeed> crateFeed_;
  std::unordered_multimap<const engine::Transform*, std::uint32_t> crateOf_;  // its pieces_ index
  std::vector<bool> gone_;
  // The vehicle in use and what it does, read again when it changes.
  engine::ObjectId drivesOf_;
  std::uint64_t drivesStructure_ = ~0ull;
  Drives drives_;
  engine::Ref<PlayerController> controller_;
  engine::Ref<engine::Joystick> stick_;
  float lane_ = 0.0f;
  bool fingerDown_ = false;
  glm::vec2 pressAt_{0.0f};
  int tapCooldown_ = 0;      // frames before the next look for a button
  float screenDwell_ = 0.0f;
  engine::ObjectId waitingFor_;  // the button in reach, waited on since seenAt_
  double seenAt_ = 0.0;
  // Stuck watch: the z reached at the last check and the game time of it.
  float watchZ_ = 0.0f;
  double watchAt_ = 0.0;
  double freeUntil_ = -1.0;  // game time until which it steers hard to get free
  float freeSide_ = 1.0f;
};
