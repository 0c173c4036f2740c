#pragma once
// What a virtual camera asks of the real one: a pose and a lens. The brain
// blends two of these.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct CameraState {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;      // scene units
  float farClip = 1000.0f;
};

// w = 0 gives a, w = 1 gives b; rotations take the short way round.
inline CameraState Blend(const CameraState& a, const CameraState& b, float w) {
  CameraState s;
  s.position = glm::mix(a.position, b.position, w);
  s.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, w));
  s.fieldOfView = glm::mix(a.fieldOfView, b.fieldOfView, w);
  s.nearClip = glm::mix(a.nearClip, b.nearClip, w);
  s.farClip = glm::mix(a.farClip, b.farClip, w);
  return s;
}

}  // namespace engine
