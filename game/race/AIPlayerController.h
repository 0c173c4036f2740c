#pragma once
// An AI racer's driver. From the human's first input on it runs one pass per
// physics step: look at the spline point nearest to a spot one unit ahead of
// the racer along world +z, and steer toward it. Its speed comes entirely
// from the vehicle (and the handicap the ranking sets on it).
#include <glm/glm.hpp>
#include <limits>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/spline/Spline.h"
#include "game/foundations/tasks/Task.h"

class Player;

class AIPlayerController : public engine::Component {
 public:
  // The next pass already follows the new spline. The spline switchers on
  // the track hand racers their paths; nothing is set in content.
  void SetSpline(engine::Spline* spline) {
    this->spline = spline;
    lastT = std::numeric_limits<float>::quiet_NaN();
  }
  engine::Spline* CurrentSpline() const { return spline.Get(); }

  // Steering toward direction d for a vehicle steering at most
  // maxSteeringAngle degrees: atan(d.x / d.z) in degrees over the maximum,
  // clamped to -1..1. The single-argument arctangent is deliberate: a target
  // behind the racer steers like the mirrored one ahead. d.y is not used; a d
  // with d.x = d.z = 0 has no heading and gives 0 (straight on).
  static float SteeringToward(glm::vec3 d, float maxSteeringAngle);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<AIPlayerController>& t);

 private:
  engine::Sequence ControlLoop();
  void DriveDirection(glm::vec3 d);

  engine::Ref<Player> player;
  engine::Ref<engine::Spline> spline;
  std::optional<Orbek::Tasks::Task<>> controlTask;
  bool warnedNoSpline = false;
  float lastT = std::numeric_limits<float>::quiet_NaN();  // on the path, at the last step; none yet
};
