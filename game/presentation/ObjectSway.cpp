#include "game/presentation/ObjectSway.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

RACER_REGISTER_COMPONENT(ObjectSway);

void ObjectSway::OnFrame() {
  if (watch_.HandOver(*this)) NoteEmptyHook();
  if (doSway && watch_.Seen(gameObject())) Sway();
}

void ObjectSway::ChangeWrapMode() {
  for (engine::AnimationCurve* c : {&swayCurveX, &swayCurveY, &swayCurveZ}) scenery::SetWrap(*c, wrapMode);
}

void ObjectSway::Sway() {
  const double t = engine::Time::GameTime();
  // With divisor 1, a two-key curve and swaySpeed 2, t = 2.5 gives fmod(2.5, 2) = 0.5, so the
  // curve is read at 1.
  glm::vec3 angles(swayIntensity.x * scenery::AtPhase(swayCurveX, t, 1, swaySpeed),
                   swayIntensity.y * scenery::AtPhase(swayCurveY, t, 1, swaySpeed),
                   swayIntensity.z * scenery::AtPhase(swayCurveZ, t, 1, swaySpeed));
  transform().SetLocalRotation(engine::EulerDegrees(angles));
}

void ObjectSway::Describe(engine::TypeBuilder<ObjectSway>& t) {
  t.Field("swayCurveX", &ObjectSway::swayCurveX)
      .Field("swayCurveY", &ObjectSway::swayCurveY)
      .Field("swayCurveZ", &ObjectSway::swayCurveZ)
      .Field("wrapMode", &ObjectSway::wrapMode)
      .Field("swayIntensity", &ObjectSway::swayIntensity)
      .Field("swaySpeed", &ObjectSway::swaySpeed)
      .Field("doSway", &ObjectSway::doSway)
      .Method("Sway", &ObjectSway::Sway)
      .Method("ChangeWrapMode", &ObjectSway::ChangeWrapMode);
}
