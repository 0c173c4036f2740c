#include "game/presentation/WaypointPatrol.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

RACER_REGISTER_COMPONENT(WaypointPatrol);

engine::Transform* WaypointPatrol::Agent() const {
  engine::GameObject* a = agent.Get();
  return a ? &a->transform() : &transform();
}

void WaypointPatrol::OnStart() {
  startPosition = Agent()->position();
  StartRoutine(WaitToStart());
}

engine::Sequence WaypointPatrol::WaitToStart() {
  co_yield engine::WaitSeconds{startDelay};
  followsPath = true;
}

void WaypointPatrol::OnFrame() {
  if (!followsPath) return;
  if (!targetWaypoint) {
    GetNextWaypoint();  // runs the goal actions when the path is done
    if (!targetWaypoint) return;
  }
  engine::Transform& a = *Agent();
  const glm::vec3 offset = targetWaypoint->position() - a.position();
  const float dt = engine::Time::DeltaTime();
  const float step = speed * dt;
  const float distance = glm::length(offset);
  if (distance <= step) {
    targetWaypoint = nullptr;
    return;
  }
  const glm::vec3 heading = offset / distance;
  a.SetPosition(a.position() + heading * step);
  // Straight up or down there is no facing to turn to.
  if (glm::length(glm::cross(heading, glm::vec3(0, 1, 0))) > 1e-4f) {
    const glm::quat facing = glm::quatLookAtLH(heading, glm::vec3(0, 1, 0));
    const float k = std::clamp(dt * rotationSpeed, 0.0f, 1.0f);
    glm::quat from = a.rotation();
    if (glm::dot(from, facing) < 0.0f) from = -from;  // the short way round
    // A straight blend of the two, normalised: quick, and it turns faster
    // in the middle of a wide turn than at its ends (glm::mix would be slerp).
    a.SetRotation(glm::normalize(from * (1.0f - k) + facing * k));
  }
}

void WaypointPatrol::GetNextWaypoint() {
  engine::GameObject* path = pathWaypoints.Get();
  const int count = path ? path->transform().childCount() : 0;
  // A missing or empty path has count 0, so it reaches the goal at once.
  if (pathNodeIndex >= count) {
    targetWaypoint = nullptr;
    ReachedGoal();
    return;
  }
  targetWaypoint = path->transform().GetChild(pathNodeIndex);
  ++pathNodeIndex;
}

void WaypointPatrol::ReachedGoal() {
  if (restartPosition) {
    Agent()->SetPosition(startPosition);
    pathNodeIndex = 0;
  }
  if (destroyAtGoal) engine::Destroy(&gameObject());
}

void WaypointPatrol::Describe(engine::TypeBuilder<WaypointPatrol>& t) {
  t.Field("agent", &WaypointPatrol::agent)
      .Field("pathWaypoints", &WaypointPatrol::pathWaypoints)
      .Field("destroyAtGoal", &WaypointPatrol::destroyAtGoal)
      .Field("restartPosition", &WaypointPatrol::restartPosition)
      .Field("startDelay", &WaypointPatrol::startDelay)
      .Field("speed", &WaypointPatrol::speed)
      .Field("rotationSpeed", &WaypointPatrol::rotationSpeed);
}
