/*
 * Derives the sun's direction from its object's rotation and finds the light that applies to the
 * scene.
 */
#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

glm::vec3 Light::Direction() const { return glm::normalize(transform().rotation() * glm::vec3(0, 0, 1)); }

Light* Light::Main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  // Order decides, not intensity: the first enabled light returned by the engine wins, and
  // disabled ones are passed over.
  for (Light* l : e->FindObjectsOfType<Light>())
    if (l->Enabled()) return l;
  return nullptr;
}

void Light::Describe(TypeBuilder<Light>& t) {
  t.Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambientColor", &Light::ambientColor)
      .Field("ambientGroundColor", &Light::ambientGroundColor)
      .Field("shadowStrength", &Light::shadowStrength);
}

RACER_REGISTER_COMPONENT(Light);

}  // namespace engine
