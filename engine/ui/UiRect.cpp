#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"

namespace engine {

Canvas* UiRect::GetCanvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

UiRect::Layout UiRect::ParentLayout() const {
  // A plain object between rectangles (a grouping node) passes the box of
  // the rectangle or canvas above it through unchanged.
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    // The canvas is tested before the rectangle, since an object carrying both covers the whole
    // canvas.
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return {c->Box(), {1.0f, 1.0f}};
    if (auto* r = t->gameObject().GetComponent<UiRect>()) return r->Compute();
  }
  return {{{0, 0}, glm::vec2(Input::ScreenSize())}, {1.0f, 1.0f}};
}

static float ScaleOf(const UiRect& r) {
  Canvas* c = r.GetCanvas();
  return c ? c->Scale() : 1.0f;
}

UiRect::Layout UiRect::Compute() const {
  if (auto* c = GetComponent<Canvas>()) return {c->Box(), {1.0f, 1.0f}};
  Layout parent = ParentLayout();
  glm::vec2 parentSize = parent.box.Size();
  glm::vec2 own = glm::abs(glm::vec2(transform().localScale()));
  glm::vec2 size = ((anchorMax - anchorMin) * parentSize + sizeDelta * parent.scale) * own;
  if (std::isfinite(minPoints) && minPoints > 0.0f) {
    const float points = std::min(size.x, size.y) * ScaleOf(*this) / Input::PixelsPerPoint();
    if (points > 0.0f && points < minPoints) {
      const float grow = minPoints / points;
      size *= grow;
      own *= grow;
    }
  }
  glm::vec2 anchorAt = parent.box.min + glm::mix(anchorMin, anchorMax, pivot) * parentSize;
  glm::vec2 pivotAt = anchorAt + anchoredPosition * parent.scale;
  glm::vec2 min = pivotAt - pivot * size;
  return {{min, min + size}, parent.scale * own};
}

UiBox UiRect::CanvasBox() const { return Compute().box; }

UiBox UiRect::ScreenBox() const { return CanvasBox().Scaled(ScaleOf(*this)); }

glm::vec2 UiRect::ScreenPosition() const {
  UiBox b = CanvasBox();
  return (b.min + pivot * b.Size()) * ScaleOf(*this);
}

void UiRect::SetScreenPosition(glm::vec2 screen) {
  glm::vec2 target = screen / ScaleOf(*this);
  UiBox b = CanvasBox();
  glm::vec2 now = b.min + pivot * b.Size();
  // Offsets count in the parents' scaled units.
  glm::vec2 parentScale = ParentLayout().scale;
  // Under a parent scale of 2, moving 30 canvas units adds 15 here. The rectangle's own scale is
  // left out because it grows the box about the pivot, which stays put. The lower limit prevents
  // division by zero.
  anchoredPosition += (target - now) / glm::max(parentScale, glm::vec2(1e-6f));
}

void UiRect::Describe(TypeBuilder<UiRect>& t) {
  t.Field("anchorMin", &UiRect::anchorMin)
      .Field("anchorMax", &UiRect::anchorMax)
      .Field("pivot", &UiRect::pivot)
      .Field("anchoredPosition", &UiRect::anchoredPosition)
      .Field("sizeDelta", &UiRect::sizeDelta)
      .Field("minPoints", &UiRect::minPoints);
}

RACER_REGISTER_COMPONENT(UiRect);

}  // namespace engine
