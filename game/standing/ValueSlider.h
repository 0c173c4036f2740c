#pragma once
// A slider with a typed value, its value as text beside it, and a change
// event. A change by the user (a drag) and a change from code (Value) look
// the same to listeners: the text follows and OnValueChanged is raised.
//
// A value outside the slider's range puts the knob at the end of the range,
// while the text and OnValueChanged carry the value itself: showing a value
// writes it back unchanged, and only a drag moves it into the range.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"

class ValueSlider : public engine::Component {
 public:
  using SliderDelegate = engine::Event<float /*value*/>;
  SliderDelegate OnValueChanged;

  float Value() const;
  void SetValue(float value);

  // At most two decimals and no trailing zeros: 2.5, 1, 1.24 (from 1.239).
  static std::string Format(float value);

  void OnCreate() override;
  static void Describe(engine::TypeBuilder<ValueSlider>& t);

 private:
  engine::Ref<engine::UiSlider> slider;
  engine::Ref<engine::UiLabel> valueText;
};
