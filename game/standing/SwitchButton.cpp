/*
 * Turns a click into OnSwitchPressed with the vehicle held at that moment; once the view behind
 * the Ref is gone, a click does nothing.
 */
#include "game/standing/SwitchButton.h"

void SwitchButton::OnCreate() {
  engine::Ref<SwitchButton> self(this);
  if (engine::UiButton* b = button.Get())
    b->onClick.AddListener([self] {
      if (SwitchButton* s = self.Get()) s->OnSwitchPressed.Invoke(s->vehicle);
    });
}

void SwitchButton::Describe(engine::TypeBuilder<SwitchButton>& t) {
  t.Field("button", &SwitchButton::button).Field("vehicle", &SwitchButton::vehicle);
}

RACER_REGISTER_COMPONENT(SwitchButton);
