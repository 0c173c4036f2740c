#include "engine/ui/UiButton.h"

namespace engine {

void UiButton::Click() {
  if (!IsActiveAndEnabled() || !interactable_) return;
  onClick.Invoke();
}

void UiButton::OnPointerClick(const UiPointer&) { Click(); }

void UiButton::Describe(TypeBuilder<UiButton>& t) {
  t.Base("UiSelectable").Field("onClick", &UiButton::onClick).Method("Click", &UiButton::Click);
}

RACER_REGISTER_COMPONENT(UiButton);

}  // namespace engine
