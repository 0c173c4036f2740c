#pragma once
// Shared behaviour of the controls a player presses: interactable flag and
// the tint of a target graphic for the normal, hover, pressed and disabled
// looks. The tint multiplies the graphic's own colour.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiPointer.h"

namespace engine {

class UiSelectable : public Component, public UiPointerHandler {
 public:
  // The graphic that shows the state; the one on this object when unset.
  Ref<UiGraphic> targetGraphic;
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool IsPressed() const { return pressed_; }
  bool IsHovered() const { return hovered_; }

  bool AcceptsPointer() const override { return interactable_; }
  void OnPointerDown(const UiPointer& p) override;
  void OnPointerUp(const UiPointer& p) override;
  void OnPointerEnter(const UiPointer& p) override;
  void OnPointerExit(const UiPointer& p) override;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<UiSelectable>& t);

 protected:
  UiSelectable() = default;  // only the concrete controls are components of their own
  void RefreshTint();
  UiGraphic* Target() const;

  bool interactable_ = true;

 private:
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace engine
