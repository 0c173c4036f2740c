#pragma once
// Turns a decorative object (a windmill's sails, a spinning sign) about its
// own axes every frame, by (q_a + axisRotation_a) * speedModifier * frame
// time degrees per axis, q being its local rotation's quaternion
// components: the configured rate wobbles a little with the orientation,
// which keeps a row of windmills from turning in lockstep.
//
// Out of sight (scenery::Watch) it holds still and turns on from there once
// seen: its pose is the sum of its frames, not a function of the time, and
// a turning piece nobody watched has no pose a player could miss.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/presentation/Sight.h"

class ObjectRotate : public engine::Component {
 public:
  glm::vec3 axisRotation{0.0f};  // degrees per second about each local axis
  float speedModifier = 1.0f;
  bool doRotate = true;

  void Rotate();

  void OnFrame() override;
  static void Describe(engine::TypeBuilder<ObjectRotate>& t);

 private:
  scenery::Watch watch_;
};
