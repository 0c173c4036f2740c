#pragma once
// A horizontal slider from minValue (left) to maxValue (right). Dragging
// along its track sets the value; `fillRect` stretches from the left to the
// value and `handleRect` sits at it. minValue stays at the left even when it
// is the larger of the two (a bar that empties as the value grows).
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiSelectable.h"

namespace engine {

class UiSlider : public UiSelectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Ref<UiRect> fillRect;    // its right anchor follows the value
  Ref<UiRect> handleRect;  // its anchors follow the value
  Ref<UiRect> trackRect;   // where a drag maps to values; this object's rectangle when unset
  BoundEvent<float> onValueChanged;

  float Value() const { return value_; }
  // Clamps to the range (and rounds with wholeNumbers); invokes
  // onValueChanged only when the stored value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0 at minValue, 1 at maxValue.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);
  // Changes the range; the value is clamped into it (notifying if it moves).
  void SetRange(float min, float max);

  void OnPointerDown(const UiPointer& p) override;
  void OnPointerDrag(const UiPointer& p) override;

  void OnCreate() override;

  static void Describe(TypeBuilder<UiSlider>& t);

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void DragTo(glm::vec2 screen);

  float value_ = 0.0f;
};

}  // namespace engine
