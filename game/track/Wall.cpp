#include "game/track/Wall.h"

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/Player.h"
#include "game/track/ExplodeOnImpact.h"

RACER_REGISTER_COMPONENT(Wall);

void Wall::OnTriggerBegin(engine::Collider& other) {
  // Destruction waits for the end of the frame; a second entry in the same
  // step must not break the wall again.
  if (IsDestroyPending()) return;
  engine::Rigidbody* body = other.attachedRigidbody();
  if (!body) return;
  if (!body->GetComponent<Player>() && !body->GetComponent<ExplodeOnImpact>()) return;

  std::vector<engine::Rigidbody*> pieces;
  gameObject().GetComponentsInChildren<engine::Rigidbody>(pieces);
  for (engine::Rigidbody* piece : pieces) piece->SetKinematic(false);
  if (!breakSound.empty()) engine::Audio::PlayAt(breakSound, transform().position());
  engine::Destroy(this);
}
