#include "game/race/AIPlayerController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/race/Player.h"
#include "game/race/PlayerStartedPlaying.h"

RACER_REGISTER_COMPONENT(AIPlayerController);

// No editor fields: the path comes from the spline switchers on the track.
void AIPlayerController::Describe(engine::TypeBuilder<AIPlayerController>&) {}

void AIPlayerController::OnCreate() {
  // Built before the subscription below, whose handler dereferences it. Ignore keeps a repeated
  // start message from running a second loop.
  controlTask.emplace(this, [this] { return ControlLoop(); }, Orbek::Tasks::RetriggerBehaviour::Ignore);
  player = GetComponent<Player>();
  EventBus::Subscribe<PlayerStartedPlaying>(this, [this](PlayerStartedPlaying&) { controlTask->Run(); });
}

engine::Sequence AIPlayerController::ControlLoop() {
  while (true) {
    const glm::vec3 p = transform().position();
    const glm::vec3 ahead = p + glm::vec3(0, 0, 1);
    if (engine::Spline* path = spline.Get()) {
      // The racer moves a little along its path each step: last step's
      // place there finds this one's quickly.
      const engine::SplineSample at = path->Project(ahead, lastT);
      lastT = at.t;
      DriveDirection(at.position - p);
    } else {
      // Without a path the racer still races: straight down the track.
      if (!warnedNoSpline)
        engine::Log::Warningf("AI racer '{}' has no spline; it drives straight ahead", gameObject().Path());
      warnedNoSpline = true;
      DriveDirection({0, 0, 1});
    }
    co_yield engine::NextPhysicsStep;
  }
}

float AIPlayerController::SteeringToward(glm::vec3 d, float maxSteeringAngle) {
  if (d.x == 0 && d.z == 0) return 0;
  const float degrees = std::atan(d.x / d.z) * 57.29578f;
  const float m = maxSteeringAngle;
  // With a maximum of 90, d.x = d.z = 1 gives 45 degrees, t = 0.75 and a result of 0.5.
  float t = m == 0 ? 0 : (degrees + m) / (2 * m);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return -1 + 2 * t;
}

void AIPlayerController::DriveDirection(glm::vec3 d) {
  Player* racer = player.Get();
  Vehicle* vehicle = racer ? racer->CurrentVehicle() : nullptr;
  if (!vehicle) return;
  racer->Drive(SteeringToward(d, vehicle->maxSteeringAngle));
}
