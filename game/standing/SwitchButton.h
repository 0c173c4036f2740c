#pragma once
// A button that announces a vehicle kind when pressed (the tuning panel's
// row of vehicle switches listens and swaps the racer's vehicle).
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiButton.h"
#include "game/foundations/views/View.h"
#include "game/race/Vehicle.h"

class SwitchButton : public Orbek::Views::View<> {
 public:
  using SwitchDelegate = engine::Event<VehicleTemplate /*vehicle*/>;

  SwitchDelegate OnSwitchPressed;

  const VehicleTemplate& AnnouncedVehicle() const { return vehicle; }

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<SwitchButton>& t);

 private:
  engine::Ref<engine::UiButton> button;
  VehicleTemplate vehicle;  // the kind this button announces
};
