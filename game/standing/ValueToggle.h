#pragma once
// A toggle with a typed value and a change event, raised alike for a click
// and for a change from code.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiToggle.h"

class ValueToggle : public engine::Component {
 public:
  using ToggleDelegate = engine::Event<bool /*value*/>;
  ToggleDelegate OnValueChanged;

  bool Value() const;
  void SetValue(bool value);

  void OnCreate() override;
  static void Describe(engine::TypeBuilder<ValueToggle>& t);

 private:
  engine::Ref<engine::UiToggle> toggle;
};
