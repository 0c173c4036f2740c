/*
 * Pointer clicks and Click calls from code pass the same gate, so a button that is inactive or not
 * interactable plays no sound and tells no listener.
 */
#include "engine/ui/UiButton.h"

#include "engine/audio/Audio.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void UiButton::Click() {
  if (!IsActiveAndEnabled() || !interactable_) return;
  // No UI system or no click sound skips only the sound; the listeners still run.
  if (const UiSystem* ui = Engine::Current().FindSubsystem<UiSystem>(); ui && !ui->clickSound.empty())
    Audio::PlayInterface(ui->clickSound, 0.7f);
  onClick.Invoke();
}

void UiButton::OnPointerClick(const UiPointer&) { Click(); }

void UiButton::Describe(TypeBuilder<UiButton>& t) {
  t.Base("UiSelectable")
      .Field("onClick", &UiButton::onClick)
      .Field("submit", &UiButton::submit)
      .Method("Click", &UiButton::Click);
}

RACER_REGISTER_COMPONENT(UiButton);

}  // namespace engine
