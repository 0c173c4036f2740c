#pragma once
// One gate of a transformer pair (on an object with a trigger volume). A
// racer that drives through it is switched, once, to the vehicle kind this
// gate gives, with the gate's world position as the switch origin (a flyer
// hovers relative to it). Every collider of a racer counts as the same
// racer, and a racer whose switch was still busy is recorded all the same,
// so it never gets this gate's vehicle later. The human player's pass also
// fires onSwitched; AI racers never do.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/race/Vehicle.h"

class Player;

class TransformerGate : public engine::Component {
 public:
  // After this gate has asked for the human player's switch (the swap itself
  // follows after the racer's switch delay).
  engine::BoundEvent<> onSwitched;
  engine::Ref<engine::Renderer> iconRenderer;  // shows the offered kind's icon

  void SetVehicle(VehicleTemplate vehicle) { this->vehicle = std::move(vehicle); }
  const VehicleTemplate& Vehicle() const { return vehicle; }
  // Puts `iconMaterial` (null: none) in slot 0 of the icon renderer.
  void SetIconMaterial(std::shared_ptr<const engine::Material> iconMaterial);
  const std::vector<engine::Ref<Player>>& TransformedPlayers() const { return transformedPlayers; }

  void OnTriggerBegin(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<TransformerGate>& t);

 private:
  VehicleTemplate vehicle;  // written by the owning Transformer at creation
  std::vector<engine::Ref<Player>> transformedPlayers;
};
