/*
 * Keeps one stored value inside a range and shows it through anchors. A pointer position becomes a
 * fraction of the track, the fraction becomes a value, and Set constrains it, stores it, moves the
 * visuals and only then notifies. Loading and range changes pass through the same constraint.
 */
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float UiSlider::Constrain(float v) const {
  // NaN would pass through the clamp, so it is swapped for the current value, which Set then sees
  // as no change.
  if (std::isnan(v)) return value_;
  // std::clamp needs its bounds in order, and minValue may be the larger.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void UiSlider::Set(float v, bool notify) {
  v = Constrain(v);
  // Also ends the recursion when a listener sets the same value again.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void UiSlider::SetValue(float v) { Set(v, true); }
void UiSlider::SetValueWithoutNotify(float v) { Set(v, false); }

float UiSlider::NormalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  // The signs cancel in a reversed range: from 10 to 0, value 2 gives -8 / -10 = 0.8.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void UiSlider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void UiSlider::SetRange(float min, float max) {
  minValue = min;
  maxValue = max;
  // Set returns early when the value stays, yet the fraction may move: 5 goes from 0.5 to 0.25
  // when 0..10 becomes 0..20.
  UpdateVisuals();
  SetValue(value_);
}

void UiSlider::UpdateVisuals() {
  float t = NormalizedValue();
  if (UiRect* f = fillRect.Get()) {
    f->anchorMin.x = 0.0f;
    f->anchorMax.x = t;
  }
  if (UiRect* h = handleRect.Get()) h->anchorMin.x = h->anchorMax.x = t;
}

void UiSlider::DragTo(glm::vec2 screen) {
  UiRect* track = trackRect.Get();
  if (!track) track = GetComponent<UiRect>();
  if (!track) return;
  UiBox b = track->ScreenBox();
  float width = b.Size().x;
  if (width <= 0) return;
  // On a track starting at x 100 and 200 wide, x 150 gives 0.25; points past the ends clamp to 0
  // or 1.
  SetNormalizedValue((screen.x - b.min.x) / width);
}

void UiSlider::OnPointerDown(const UiPointer& p) {
  UiSelectable::OnPointerDown(p);
  DragTo(p.position);
}

void UiSlider::OnPointerDrag(const UiPointer& p) { DragTo(p.position); }

void UiSlider::OnCreate() {
  UiSelectable::OnCreate();
  // Content gives the value before the range is known to be sane; settle it
  // quietly so creating a screen fires no change events.
  float v = value_;
  value_ = Constrain(v);
  UpdateVisuals();
}

void UiSlider::Describe(TypeBuilder<UiSlider>& t) {
  t.Base("UiSelectable")
      .Field("minValue", &UiSlider::minValue)
      .Field("maxValue", &UiSlider::maxValue)
      .Field("wholeNumbers", &UiSlider::wholeNumbers)
      .Field("value", &UiSlider::value_)
      .Field("fillRect", &UiSlider::fillRect)
      .Field("handleRect", &UiSlider::handleRect)
      .Field("trackRect", &UiSlider::trackRect)
      .Field("onValueChanged", &UiSlider::onValueChanged)
      .Method("SetValue", &UiSlider::SetValue);
}

RACER_REGISTER_COMPONENT(UiSlider);

}  // namespace engine
