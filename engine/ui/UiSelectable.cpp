/*
 * Tracks interactable, pressed and hovered flags and turns them into one tint on the target
 * graphic. The pointer and lifecycle handlers change flags where needed and then call RefreshTint,
 * which picks the colour afresh, so no handler has to know the previous look.
 */
#include "engine/ui/UiSelectable.h"

namespace engine {

UiGraphic* UiSelectable::Target() const {
  if (UiGraphic* g = targetGraphic.Get()) return g;
  return GetComponent<UiGraphic>();
}

void UiSelectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // Cleared so that a control switched off under the pointer does not look pressed or hovered when
  // switched on again.
  if (!on) pressed_ = hovered_ = false;
  RefreshTint();
}

void UiSelectable::RefreshTint() {
  UiGraphic* g = Target();
  if (!g) return;
  // The order is the priority: disabled hides pressed, and pressed hides hovered, as both hold
  // during a mouse press.
  if (!interactable_) g->SetTint(disabledColor);
  else if (pressed_) g->SetTint(pressedColor);
  else if (hovered_) g->SetTint(highlightedColor);
  else g->SetTint(normalColor);
}

void UiSelectable::OnPointerDown(const UiPointer&) {
  pressed_ = true;
  RefreshTint();
}
void UiSelectable::OnPointerUp(const UiPointer&) {
  pressed_ = false;
  RefreshTint();
}
void UiSelectable::OnPointerEnter(const UiPointer&) {
  hovered_ = true;
  RefreshTint();
}
void UiSelectable::OnPointerExit(const UiPointer&) {
  hovered_ = false;
  RefreshTint();
}

void UiSelectable::OnCreate() { RefreshTint(); }
void UiSelectable::OnEnable() { RefreshTint(); }

void UiSelectable::OnDisable() {
  // A control hidden mid-press must not come back looking pressed.
  pressed_ = hovered_ = false;
  // Needed after clearing the flags, since the graphic may sit on another object that stays
  // visible.
  RefreshTint();
}

void UiSelectable::Describe(TypeBuilder<UiSelectable>& t) {
  t.Field("interactable", &UiSelectable::interactable_)
      .Field("targetGraphic", &UiSelectable::targetGraphic)
      .Field("normalColor", &UiSelectable::normalColor)
      .Field("highlightedColor", &UiSelectable::highlightedColor)
      .Field("pressedColor", &UiSelectable::pressedColor)
      .Field("disabledColor", &UiSelectable::disabledColor);
}

RACER_REGISTER_COMPONENT(UiSelectable);

}  // namespace engine
