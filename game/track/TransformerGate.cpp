/*
 * Switches each racer entering the trigger to this gate's vehicle and remembers it in
 * transformedPlayers, so that further entries do nothing. The event for the human player comes
 * last.
 */
#include "game/track/TransformerGate.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/race/Player.h"
#include "game/race/PlayerIdentifier.h"
#include "game/race/RacerBehind.h"

RACER_REGISTER_COMPONENT(TransformerGate);

void TransformerGate::Describe(engine::TypeBuilder<TransformerGate>& t) {
  t.Field("onSwitched", &TransformerGate::onSwitched)
      .Field("iconRenderer", &TransformerGate::iconRenderer)
      .Field("vehicle", &TransformerGate::vehicle);
}

void TransformerGate::SetIconMaterial(std::shared_ptr<const engine::Material> iconMaterial) {
  if (engine::Renderer* r = iconRenderer.Get()) r->SetSharedMaterial(0, std::move(iconMaterial));
}

void TransformerGate::OnTriggerBegin(engine::Collider& other) {
  Player* racer = RacerBehind(other);
  if (!racer) return;
  // A racer with several colliders can enter several times; the first entry records it and the
  // later ones stop here.
  if (std::find(transformedPlayers.begin(), transformedPlayers.end(), engine::Ref<Player>(racer)) !=
      transformedPlayers.end())
    return;
  racer->Switch(vehicle, transform().position());
  transformedPlayers.emplace_back(racer);
  auto* id = other.GetComponentInParent<PlayerIdentifier>(true);
  // Reached once per racer at most, because repeat entries have already returned.
  if (id && id->isPlayer) onSwitched.Invoke();
}
