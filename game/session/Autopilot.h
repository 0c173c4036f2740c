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
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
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
  };

  // What the pilot plans around, read once per race (the pieces do not move;
  // a broken wall or a destroyed piece reads as absent).
  struct Piece {
    enum class Kind { Crate, Booster, Wall } kind;
    glm::vec3 at{0.0f};
    engine::ObjectId id;
    bool wanted = false;     // boosters to take and walls to avoid, decided once per race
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
  static float ChooseLane(glm::vec3 position, float current, const std::vector<Piece>& pieces, const Form& form);

  const Form& CurrentForm() const { return form_; }

 private:
  void Steer();
  bool TapContinue();
  void Release();
  void NewRace(PlayerController& controller);

  static constexpr int kFinger = 1;
  Orbek::Random::Random random_;
  Form form_;
  std::vector<Piece> pieces_;
  engine::Ref<PlayerController> controller_;
  engine::Ref<engine::Joystick> stick_;
  float lane_ = 0.0f;
  bool fingerDown_ = false;
  glm::vec2 pressAt_{0.0f};
  int tapCooldown_ = 0;      // frames before the next look for a button
  // Stuck watch: the z reached at the last check and the game time of it.
  float watchZ_ = 0.0f;
  double watchAt_ = 0.0;
  double freeUntil_ = -1.0;  // game time until which it steers hard to get free
  float freeSide_ = 1.0f;
};
