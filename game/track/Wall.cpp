#include "game/track/Wall.h"

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/race/Player.h"
#include "game/track/Debris.h"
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
  // The camera follows the racer through the wall: the pieces must not fill
  // the picture on the way.
  std::vector<engine::Renderer*> drawn;
  gameObject().GetComponentsInChildren<engine::Renderer>(drawn);
  if (!drawn.empty()) {
    Debris* debris = gameObject().AddComponent<Debris>();
    debris->pieces.assign(drawn.begin(), drawn.end());
  }
  if (!breakSound.empty()) engine::Audio::PlayAt(breakSound, transform().position());
  engine::Destroy(this);
}
