#pragma once
// Sways a decorative object (a tree's crown, a hanging sign) about its local
// axes: each frame its local rotation is set, not added, to the Euler angles
// swayIntensity_a * swayCurve_a(fmod(t, keys_a) * swaySpeed) degrees, with t
// the game time. Put it on a child whose resting rotation is none, as the
// sway replaces whatever rotation the object had.
//
// Out of sight (scenery::Watch) it does nothing: the pose is a function of
// the game time, so a tree that comes into view shows the pose it would
// have had all along.
#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/presentation/SceneryCurves.h"
#include "game/presentation/Sight.h"

class ObjectSway : public engine::Component {
 public:
  engine::AnimationCurve swayCurveX = scenery::FlatCurve();
  engine::AnimationCurve swayCurveY = scenery::FlatCurve();
  engine::AnimationCurve swayCurveZ = scenery::FlatCurve();
  engine::CurveWrap wrapMode = engine::CurveWrap::PingPong;
  glm::vec3 swayIntensity{1.0f};  // largest angle per axis, degrees
  int swaySpeed = 1;              // phase multiplier
  bool doSway = true;

  void Sway();
  void ChangeWrapMode();

  void OnStart() override { ChangeWrapMode(); }
  void OnFrame() override;
  static void Describe(engine::TypeBuilder<ObjectSway>& t);

 private:
  scenery::Watch watch_;
};
