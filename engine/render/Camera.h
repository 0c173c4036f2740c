#pragma once
#include <cstdint>
// The camera that the scene is drawn from. Its pose is the object's
// transform (looking along +z of the object, y up); lens settings are fields
// that the camera rigs change while racing.
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;      // scene units
  float farClip = 1000.0f;
  // Clear colour when the render settings draw no sky gradient.
  Color clearColor{0.53f, 0.78f, 0.96f, 1.0f};
  // Higher draws later; Main() prefers the tag "MainCamera", then the highest depth.
  float depth = 0.0f;
  // A bit per layer: objects on a layer whose bit is clear are not drawn
  // (-129 leaves out layer 7, "Hidden"). Every layer by default.
  int cullingMask = -1;
  bool Draws(int layer) const { return layer < 0 || layer > 31 || ((static_cast<unsigned>(cullingMask) >> layer) & 1u); }

  // Pixels, origin top left, as engine::Input::ScreenSize(); z is the
  // distance in front of the camera along its view axis (negative behind).
  // Works without a window.
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  // (x, y) pixels, z distance from the camera along the ray's view depth.
  glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
  Ray ScreenPointToRay(glm::vec2 screen) const;

  float Aspect() const;  // width / height of the screen
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;  // for Aspect()
  glm::mat4 ProjectionMatrix(float aspect) const;

  // The camera the scene is drawn from; null when there is none.
  static Camera* Main();

  static void Describe(TypeBuilder<Camera>& t);

 private:
  // View and projection as last worked out, kept while the transform chain,
  // the lens and the screen stay the same: name tags and HUD markers ask for
  // screen points many times a frame.
  struct Lens {
    std::uint64_t stamp = 0;
    float fieldOfView = 0, nearClip = 0, farClip = 0;
    glm::ivec2 screen{-1};
    glm::mat4 view{1.0f}, projection{1.0f};
  };
  const Lens& Matrices() const;
  mutable Lens lens_;
};

}  // namespace engine
