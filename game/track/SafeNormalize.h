#pragma once
#include <glm/glm.hpp>

// Unit vector along v; the zero vector (which has no direction) stays zero
// instead of turning into NaNs that would poison the physics world.
inline glm::vec3 SafeNormalize(glm::vec3 v) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : glm::vec3(0.0f);
}
