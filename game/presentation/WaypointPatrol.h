#pragma once
// Sends an agent (a patrolling obstacle, a cart, a bird) along a chain of
// waypoints: the direct children of `pathWaypoints`, in order.
//
//   waiting    for `startDelay` seconds of game time after the first frame
//   heading    toward a waypoint at `speed`, turning to face the way it goes
//   reached    once the waypoint is within this frame's step: the agent is
//              not moved onto it, the next frame heads for the next one
//   goal       past the last waypoint: with `restartPosition` the agent goes
//              back to where it started and the path begins again (no new
//              delay); with `destroyAtGoal` the patrol's own object is
//              destroyed; with neither the agent stays by the last waypoint
//
// Positions are world positions, so the path is followed as drawn wherever
// the agent and the waypoints hang in the hierarchy.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

class WaypointPatrol : public engine::Component {
 public:
  bool FollowsPath() const { return followsPath; }
  engine::Transform* TargetWaypoint() const { return targetWaypoint.Get(); }
  int PathNodeIndex() const { return pathNodeIndex; }

  void OnStart() override;
  void OnFrame() override;
  static void Describe(engine::TypeBuilder<WaypointPatrol>& t);

 private:
  void GetNextWaypoint();
  void ReachedGoal();
  engine::Sequence WaitToStart();
  engine::Transform* Agent() const;

  // ---- at run time ---------------------------------------------------------
  glm::vec3 startPosition{0.0f};  // the agent's world position before the first frame
  engine::Ref<engine::Transform> targetWaypoint;
  int pathNodeIndex = 0;
  bool followsPath = false;

  // ---- editor settings -----------------------------------------------------
  engine::Ref<engine::GameObject> agent;          // unset: the patrol's own object
  engine::Ref<engine::GameObject> pathWaypoints;  // its direct children are the path
  bool destroyAtGoal = false;
  bool restartPosition = false;
  float startDelay = 0.0f;     // seconds of game time
  float speed = 5.0f;          // scene units per second
  float rotationSpeed = 5.0f;  // share of the turn made per second
};
