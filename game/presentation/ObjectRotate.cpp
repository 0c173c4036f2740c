#include "game/presentation/ObjectRotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

RACER_REGISTER_COMPONENT(ObjectRotate);

void ObjectRotate::OnFrame() {
  if (watch_.HandOver(*this)) NoteEmptyHook();
  if (doRotate && watch_.Seen(gameObject())) Rotate();
}

void ObjectRotate::Rotate() {
  const glm::quat q = transform().localRotation();
  const float k = speedModifier * engine::Time::DeltaTime();
  glm::vec3 step((q.x + axisRotation.x) * k, (q.y + axisRotation.y) * k, (q.z + axisRotation.z) * k);
  // Multiplying on the right applies the step about the object's own axes. Normalizing keeps
  // rounding errors from building up in the quaternion, since each frame starts from the last
  // result.
  transform().SetLocalRotation(glm::normalize(q * engine::EulerDegrees(step)));
}

void ObjectRotate::Describe(engine::TypeBuilder<ObjectRotate>& t) {
  t.Field("axisRotation", &ObjectRotate::axisRotation)
      .Field("speedModifier", &ObjectRotate::speedModifier)
      .Field("doRotate", &ObjectRotate::doRotate)
      .Method("Rotate", &ObjectRotate::Rotate);
}
