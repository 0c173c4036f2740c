#pragma once
// The sun: a directional light shining along its object's forward (+z) axis.
// The first enabled one in the loaded scenes lights the scene; with none, a
// soft default sun from above and behind the camera is used so an unlit
// test scene still reads well.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class Light : public Component {
 public:
  Color color{1.0f, 0.97f, 0.9f, 1.0f};
  float intensity = 1.0f;  // multiplies color; 1 is a clear midday sun
  // Light from the sky on every surface, blended with `ambientGroundColor`
  // for surfaces facing down.
  Color ambientColor{0.66f, 0.72f, 0.82f, 1.0f};
  Color ambientGroundColor{0.50f, 0.46f, 0.42f, 1.0f};
  // 0..1: darkness of the blob shadows under objects that ask for one.
  float shadowStrength = 0.5f;

  glm::vec3 Direction() const;  // unit vector the light travels along

  static Light* Main();  // the light that lights the scene, null for the default
  static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
