#pragma once
// A drop-down with a typed value (the selected entry's index) and a change
// event, raised alike for a choice in the list and for a change from code.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiDropdown.h"

class ValueDropdown : public engine::Component {
 public:
  using ToggleDelegate = engine::Event<int /*value*/>;
  ToggleDelegate OnValueChanged;

  int Value() const;
  void SetValue(int value);

  void OnCreate() override;
  static void Describe(engine::TypeBuilder<ValueDropdown>& t);

 private:
  engine::Ref<engine::UiDropdown> dropdown;
};
