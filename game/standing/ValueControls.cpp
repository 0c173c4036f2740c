#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/standing/ValueDropdown.h"
#include "game/standing/ValueSlider.h"
#include "game/standing/ValueToggle.h"

RACER_REGISTER_COMPONENT(ValueSlider);
RACER_REGISTER_COMPONENT(ValueToggle);
RACER_REGISTER_COMPONENT(ValueDropdown);

// ---- slider -------------------------------------------------------------------

std::string ValueSlider::Format(float value) {
  // Two fixed decimals guarantee a point, where the stripping of zeros stops: 100 becomes
  // "100.00", then "100." and "100", keeping its own zeros.
  std::string s = fmt::format("{:.2f}", value);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A small negative value such as -0.004 rounds to "-0.00" and is stripped to "-0".
  return s == "-0" ? "0" : s;
}

float ValueSlider::Value() const {
  const engine::UiSlider* s = slider.Get();
  return s ? s->Value() : 0.0f;
}

void ValueSlider::SetValue(float value) {
  if (engine::UiSlider* s = slider.Get()) s->SetValueWithoutNotify(value);
  if (engine::UiLabel* text = valueText.Get()) text->SetText(Format(value));
  OnValueChanged.Invoke(value);
}

void ValueSlider::OnCreate() {
  engine::Ref<ValueSlider> self(this);
  if (engine::UiSlider* s = slider.Get())
    s->onValueChanged.AddListener([self](float v) {
      if (ValueSlider* me = self.Get()) me->SetValue(v);
    });
}

void ValueSlider::Describe(engine::TypeBuilder<ValueSlider>& t) {
  t.Field("slider", &ValueSlider::slider).Field("valueText", &ValueSlider::valueText).Method("SetValue", &ValueSlider::SetValue);
}

// ---- toggle -------------------------------------------------------------------

bool ValueToggle::Value() const {
  const engine::UiToggle* t = toggle.Get();
  return t && t->IsOn();
}

void ValueToggle::SetValue(bool value) {
  if (engine::UiToggle* t = toggle.Get()) t->SetIsOnWithoutNotify(value);
  OnValueChanged.Invoke(value);
}

void ValueToggle::OnCreate() {
  engine::Ref<ValueToggle> self(this);
  if (engine::UiToggle* t = toggle.Get())
    t->onValueChanged.AddListener([self](bool v) {
      if (ValueToggle* me = self.Get()) me->SetValue(v);
    });
}

void ValueToggle::Describe(engine::TypeBuilder<ValueToggle>& t) {
  t.Field("toggle", &ValueToggle::toggle).Method("SetValue", &ValueToggle::SetValue);
}

// ---- drop-down ----------------------------------------------------------------

int ValueDropdown::Value() const {
  const engine::UiDropdown* d = dropdown.Get();
  return d ? d->Value() : 0;
}

void ValueDropdown::SetValue(int value) {
  if (engine::UiDropdown* d = dropdown.Get()) d->SetValueWithoutNotify(value);
  // Announces what the control reads back, not the argument, so listeners get 0 when there is no
  // drop-down; the slider and the toggle pass on the value they were given.
  OnValueChanged.Invoke(Value());
}

void ValueDropdown::OnCreate() {
  engine::Ref<ValueDropdown> self(this);
  if (engine::UiDropdown* d = dropdown.Get())
    d->onValueChanged.AddListener([self](int v) {
      if (ValueDropdown* me = self.Get()) me->SetValue(v);
    });
}

void ValueDropdown::Describe(engine::TypeBuilder<ValueDropdown>& t) {
  t.Field("dropdown", &ValueDropdown::dropdown).Method("SetValue", &ValueDropdown::SetValue);
}
