#pragma once
// A short disturbance of the picture on top of whatever the live virtual
// camera asks for: a shake, a zoom punch. Feedback writes it every frame;
// the camera brain adds it when it writes the real camera, and keeps its own
// state (blends, the last picture) free of it, so a shake never leaks into a
// blend or stays behind once it is over.
#include <glm/glm.hpp>

#include "engine/core/Engine.h"

namespace engine {

class CameraImpulse final : public EngineSubsystem {
 public:
  static CameraImpulse& Of(Engine& e) { return e.Subsystem<CameraImpulse>(); }

  glm::vec3 positionOffset{0.0f};  // scene units, in the camera's own axes (x right, y up, z ahead)
  glm::vec3 rotationOffset{0.0f};  // Euler degrees about the camera's own axes
  float fieldOfViewOffset = 0.0f;  // degrees added to the vertical field of view

  void Clear() {
    positionOffset = glm::vec3(0.0f);
    rotationOffset = glm::vec3(0.0f);
    fieldOfViewOffset = 0.0f;
  }
  bool IsQuiet() const {
    return positionOffset == glm::vec3(0.0f) && rotationOffset == glm::vec3(0.0f) && fieldOfViewOffset == 0.0f;
  }
};

}  // namespace engine
