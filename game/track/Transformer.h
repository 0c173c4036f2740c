#pragma once
// A pair of gates side by side across the track, each giving one vehicle
// kind and showing that kind's icon (the IconMaterial of its template). At
// creation each gate is given its option and both icons are set.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "game/race/Vehicle.h"
#include "game/track/TransformerGate.h"

class Transformer : public engine::Component {
 public:
  engine::Ref<TransformerGate> leftGate;
  engine::Ref<TransformerGate> rightGate;
  VehicleTemplate optionLeft;   // the kind the left gate gives
  VehicleTemplate optionRight;  // the kind the right gate gives

  // Each gate's icon renderer gets its option's IconMaterial; an unset
  // option (or one without an icon) leaves the gate without a material.
  void UpdateIcons();

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<Transformer>& t);
};
