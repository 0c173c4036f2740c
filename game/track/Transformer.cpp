/*
 * Passes the two vehicle options to their gates at creation and derives the gates' icons from the
 * same options.
 */
#include "game/track/Transformer.h"

#include "game/race/VehicleKind.h"

RACER_REGISTER_COMPONENT(Transformer);

void Transformer::Describe(engine::TypeBuilder<Transformer>& t) {
  t.Field("leftGate", &Transformer::leftGate)
      .Field("rightGate", &Transformer::rightGate)
      .Field("optionLeft", &Transformer::optionLeft)
      .Field("optionRight", &Transformer::optionRight)
      .Method("UpdateIcons", &Transformer::UpdateIcons);
}

void Transformer::OnCreate() {
  if (TransformerGate* gate = leftGate.Get()) gate->SetVehicle(optionLeft);
  if (TransformerGate* gate = rightGate.Get()) gate->SetVehicle(optionRight);
  UpdateIcons();
}

// Touches only the icons: an option changed after creation reaches its gate's vehicle only through
// SetVehicle.
void Transformer::UpdateIcons() {
  auto icon = [](const VehicleTemplate& option) -> std::shared_ptr<const engine::Material> {
    // This Vehicle lives only until the lambda returns; the shared pointer keeps the material
    // alive beyond it.
    std::unique_ptr<Vehicle> v = DescribedVehicle(option);
    return v ? v->IconMaterial() : nullptr;
  };
  if (TransformerGate* gate = leftGate.Get()) gate->SetIconMaterial(icon(optionLeft));
  if (TransformerGate* gate = rightGate.Get()) gate->SetIconMaterial(icon(optionRight));
}
