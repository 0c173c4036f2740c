/*
 * Answers questions about a vehicle from its template's description, or from a live object's name,
 * treating a null template as offering nothing.
 */
#include "game/race/VehicleKind.h"

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"

std::unique_ptr<Vehicle> DescribedVehicle(const VehicleTemplate& vehicle) {
  return vehicle ? vehicle->Described<Vehicle>("Vehicle") : nullptr;
}

bool CarriesComponent(const VehicleTemplate& vehicle, const std::string& type) {
  return vehicle && vehicle->DescribedComponent(type) != nullptr;
}

std::string KindName(const VehicleTemplate& vehicle) {
  if (!vehicle || vehicle->roots.empty()) return "";
  const engine::ObjectDesc& root = vehicle->roots.front();
  // A nested root without its own name takes the nested template's, found recursively through
  // further levels.
  if (root.nested && !root.hasName) return KindName(root.nested);
  return root.name;
}

std::string KindName(const Vehicle& vehicle) { return vehicle.gameObject().Name(); }
