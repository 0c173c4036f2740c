#pragma once
// A picture filling its rectangle: a sprite, or a plain (rounded) rectangle
// of `color` when there is none. The filled types show only part of it,
// `fillAmount` (0..1) of the way: horizontal from the left (fillOrigin 0)
// or right (1), vertical from the bottom (0) or top (1), radial clockwise
// from the top. Progress bars and unlock pictures fill this way.
// `fillMethod` picks the kind; none shows the whole picture.
#include <memory>

#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiGraphic.h"

namespace engine {

enum class UiFill { None, Horizontal, Vertical, Radial };

template <>
struct EnumNames<UiFill> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, UiFill> values[] = {
      {"none", UiFill::None}, {"horizontal", UiFill::Horizontal}, {"vertical", UiFill::Vertical}, {"radial", UiFill::Radial}};
};

class UiImage : public UiGraphic {
 public:
  std::shared_ptr<const Sprite> sprite;
  UiFill fillMethod = UiFill::None;  // content: "fillMethod": "horizontal" ("type" names the component)
  int fillOrigin = 0;
  float cornerRadius = 0.0f;  // canvas units
  // Degrees about the rectangle's centre, counter-clockwise (a spinning
  // sunburst); the rectangle itself, and what lies below it, stay upright.
  float rotation = 0.0f;

  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1

  void Paint(UiPainter& painter) const override;
  void OnCreate() override { SetFillAmount(fillAmount_); }

  static void Describe(TypeBuilder<UiImage>& t);

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine
