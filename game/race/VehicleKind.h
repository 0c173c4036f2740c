#pragma once
// What a vehicle template offers, read from its description without
// spawning it: the gates show its icon, the autopilot weighs its settings and
// behaviours, the race line names it.
#include <memory>
#include <string>

#include "game/race/Vehicle.h"

// The template's Vehicle with the template's field values (references
// empty); null for a null template or one without a Vehicle.
std::unique_ptr<Vehicle> DescribedVehicle(const VehicleTemplate& vehicle);
// Whether the template carries a component of the registered type.
bool CarriesComponent(const VehicleTemplate& vehicle, const std::string& type);
// The kind's name: the template's root object name ("Flyer"); "" for none.
std::string KindName(const VehicleTemplate& vehicle);
// The kind of a live vehicle: its object's name, which a spawned copy takes
// from the template's root.
std::string KindName(const Vehicle& vehicle);
