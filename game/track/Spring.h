#pragma once
// Keeps a wheel on the ground, each frame: a ray from this object straight
// down its own up axis, at most springDistance long, against the "Ground"
// layer only; the wheel goes to the hit point, or back to this object's
// position when there is no ground in reach. The wheel's mesh should sit
// above the wheel object's origin by its radius.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

class Spring : public engine::Component {
 public:
  engine::Ref<engine::Transform> wheel;  // the wheel object that is moved
  float springDistance = 0.25f;          // longest reach of the ground probe, world units

  void OnStart() override;
  void OnFrame() override;

  static void Describe(engine::TypeBuilder<Spring>& t);

 private:
  unsigned groundMask = 0;
};
