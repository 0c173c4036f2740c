#include "game/presentation/TrialScript.h"

#include <glm/gtc/quaternion.hpp>

RACER_REGISTER_COMPONENT(TrialScript);

void TrialScript::OnFrame() {
  if (watch_.HandOver(*this)) NoteEmptyHook();
  engine::Transform* target = _targetPlayer.Get();
  if (!target || !watch_.Seen(gameObject())) return;
  const glm::vec3 forward = target->forward();
  // Facing straight up or down keeps the roll it had.
  if (glm::length(glm::cross(forward, glm::vec3(0, 1, 0))) < 1e-4f) return;
  transform().SetRotation(glm::quatLookAtLH(forward, glm::vec3(0, 1, 0)));
}
