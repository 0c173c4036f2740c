#pragma once
// Scene-wide look: sky and fog. Put one on any object of a scene; the first
// enabled one found is used, and defaults apply when there is none.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class RenderSettings : public Component {
 public:
  // The sky: a vertical gradient from the horizon up. With `skyGradient`
  // off the camera's clear colour fills the background instead.
  bool skyGradient = true;
  Color skyTopColor{0.36f, 0.66f, 0.98f, 1.0f};
  Color skyHorizonColor{0.80f, 0.92f, 1.0f, 1.0f};

  // Linear distance fog toward the horizon (scene units from the camera).
  bool fog = true;
  Color fogColor{0.80f, 0.92f, 1.0f, 1.0f};
  float fogStart = 60.0f;
  float fogEnd = 220.0f;

  // Settings in effect: the first enabled component, or the defaults.
  static const RenderSettings& Current();
  static void Describe(TypeBuilder<RenderSettings>& t);
};

}  // namespace engine
