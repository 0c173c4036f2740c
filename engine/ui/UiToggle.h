#pragma once
// An on/off switch: a click flips it. `checkmark` is shown only while on.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiSelectable.h"

namespace engine {

class UiToggle : public UiSelectable {
 public:
  Ref<UiGraphic> checkmark;
  BoundEvent<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Invokes onValueChanged only when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const UiPointer& p) override;
  void OnCreate() override;

  static void Describe(TypeBuilder<UiToggle>& t);

 private:
  void Set(bool on, bool notify);
  void UpdateVisuals();
  bool isOn_ = true;
};

}  // namespace engine
