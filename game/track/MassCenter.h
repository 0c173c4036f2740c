#pragma once
// Sets the racer's centre of mass and largest spin rate when the vehicle
// comes into use (before its first frame). The body is the nearest rigid
// body on this object or above it: on a vehicle template that is the
// racer's, since vehicles carry no body of their own.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody.h"

class MassCenter : public engine::Component {
 public:
  glm::vec3 centerOfMass{0.0f};   // in the rigid body's local space, world units
  float maxAngularVelocity = 2;   // radians per second

  engine::Rigidbody* Body() const { return rb.Get(); }

  void OnStart() override;

  static void Describe(engine::TypeBuilder<MassCenter>& t);

 private:
  engine::Ref<engine::Rigidbody> rb;
};
