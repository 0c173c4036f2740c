/*
 * Finds the sky and fog settings in force, searching the current engine's objects and falling back
 * to built-in defaults when there is no engine or no enabled component.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Engine.h"

namespace engine {

const RenderSettings& RenderSettings::Current() {
  // The search runs at each call, so enabling or disabling a component shows at the next one.
  if (Engine* e = Engine::CurrentOrNull())
    for (RenderSettings* s : e->FindObjectsOfType<RenderSettings>())
      if (s->Enabled()) return *s;
  // Never destroyed: it must outlive the object table it is registered in.
  static const RenderSettings* defaults = new RenderSettings();
  return *defaults;
}

void RenderSettings::Describe(TypeBuilder<RenderSettings>& t) {
  t.Field("skyGradient", &RenderSettings::skyGradient)
      .Field("skyTopColor", &RenderSettings::skyTopColor)
      .Field("skyHorizonColor", &RenderSettings::skyHorizonColor)
      .Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogStart", &RenderSettings::fogStart)
      .Field("fogEnd", &RenderSettings::fogEnd);
}

RACER_REGISTER_COMPONENT(RenderSettings);

}  // namespace engine
