/*
 * Draws a picture by packing its sprite, colour, fill and rounding into one quad for the painter.
 * The fill amount is kept within 0..1 by SetFillAmount, which OnCreate also runs over the value
 * bound directly by Describe.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiPainter.h"

namespace engine {

void UiImage::SetFillAmount(float amount) {
  // NaN needs its own test because std::clamp would return it unchanged.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void UiImage::Paint(UiPainter& painter) const {
  UiRect* r = Rect();
  if (!r) return;
  Color c = DrawColor();
  if (c.a <= 0.0f) return;
  // The amount counts only with a fill method; a plain picture is drawn even at 0.
  if (fillMethod != UiFill::None && fillAmount_ <= 0.0f) return;
  Quad2D q;
  q.color = c;
  q.sprite = sprite;
  glm::vec2 scale = r->LossyScale();
  // The smaller axis decides, so corners stay round under uneven scaling: radius 10 at scale (2,
  // 1) stays 10.
  q.cornerRadius = cornerRadius * std::min(scale.x, scale.y);
  switch (fillMethod) {
    case UiFill::None: q.fill = FillMethod::None; break;
    case UiFill::Horizontal: q.fill = FillMethod::Horizontal; break;
    case UiFill::Vertical: q.fill = FillMethod::Vertical; break;
    case UiFill::Radial: q.fill = FillMethod::Radial360; break;
  }
  q.fillAmount = fillAmount_;
  q.fillOrigin = fillOrigin;
  q.rotation = -rotation;  // the quad turns clockwise
  painter.Quad(r->CanvasBox(), std::move(q));
}

void UiImage::Describe(TypeBuilder<UiImage>& t) {
  t.Base("UiGraphic")
      .Field("sprite", &UiImage::sprite)
      .Field("fillMethod", &UiImage::fillMethod)
      .Field("fillAmount", &UiImage::fillAmount_)
      .Field("fillOrigin", &UiImage::fillOrigin)
      .Field("cornerRadius", &UiImage::cornerRadius)
      .Field("rotation", &UiImage::rotation)
      .Method("SetFillAmount", &UiImage::SetFillAmount);
}

RACER_REGISTER_COMPONENT(UiImage);
RACER_REGISTER_COMPONENT(UiGraphic);

}  // namespace engine
