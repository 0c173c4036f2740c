/*
 * Holds an on/off state that clicks and callers change through Set, which stores it, switches the
 * checkmark and then tells listeners. They therefore see the new state already in place.
 */
#include "engine/ui/UiToggle.h"

namespace engine {

void UiToggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(isOn_);
}

void UiToggle::SetIsOn(bool on) { Set(on, true); }
void UiToggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void UiToggle::UpdateVisuals() {
  if (UiGraphic* c = checkmark.Get()) c->SetEnabled(isOn_);
}

void UiToggle::OnPointerClick(const UiPointer&) {
  // A switched-off or non-interactable toggle ignores the click.
  if (IsActiveAndEnabled() && interactable_) SetIsOn(!isOn_);
}

void UiToggle::OnCreate() {
  UiSelectable::OnCreate();
  // Shows the state given by content without raising an event.
  UpdateVisuals();
}

void UiToggle::Describe(TypeBuilder<UiToggle>& t) {
  t.Base("UiSelectable")
      .Field("isOn", &UiToggle::isOn_)
      .Field("checkmark", &UiToggle::checkmark)
      .Field("onValueChanged", &UiToggle::onValueChanged)
      .Method("SetIsOn", &UiToggle::SetIsOn);
}

RACER_REGISTER_COMPONENT(UiToggle);

}  // namespace engine
