#pragma once
// A button: a click (press and release over it) invokes `onClick`, whose
// listeners are content-bound methods and code listeners, after the UI
// system's click sound.
//
//   {"type": "UiButton", "onClick": [{"target": {"ref": "win", "component": "WinView"},
//                                     "method": "Continue"}]}
#include "engine/core/Registry.h"
#include "engine/ui/UiSelectable.h"

namespace engine {

class UiButton : public UiSelectable {
 public:
  BoundEvent<> onClick;
  // Enter and Space press it while it is the topmost such button showing
  // (see UiSystem::SubmitTarget).
  bool submit = false;

  // Clicks from code (keyboard shortcuts, tests): ignored while the button is
  // inactive or not interactable, like a finger would be.
  void Click();

  void OnPointerClick(const UiPointer& p) override;

  static void Describe(TypeBuilder<UiButton>& t);
};

}  // namespace engine
