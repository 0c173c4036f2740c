#include "engine/ui/UiRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"

namespace engine {

Canvas* UiRect::GetCanvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

UiBox UiRect::ParentBox() const {
  Transform* parent = transform().parent();
  if (!parent) {
    glm::vec2 screen = Input::ScreenSize();
    return {{0, 0}, screen};
  }
  GameObject& p = parent->gameObject();
  if (auto* c = p.GetComponent<Canvas>()) return c->Box();
  if (auto* r = p.GetComponent<UiRect>()) return r->CanvasBox();
  // A plain object between rectangles (a grouping node) passes its parent's
  // box through unchanged.
  for (Transform* t = parent->parent(); t; t = t->parent()) {
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c->Box();
    if (auto* r = t->gameObject().GetComponent<UiRect>()) return r->CanvasBox();
  }
  glm::vec2 screen = Input::ScreenSize();
  return {{0, 0}, screen};
}

UiBox UiRect::CanvasBox() const {
  if (auto* c = GetComponent<Canvas>()) return c->Box();
  UiBox parent = ParentBox();
  glm::vec2 parentSize = parent.Size();
  glm::vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
  glm::vec2 anchorAt = parent.min + glm::mix(anchorMin, anchorMax, pivot) * parentSize;
  glm::vec2 pivotAt = anchorAt + anchoredPosition;
  glm::vec2 min = pivotAt - pivot * size;
  return {min, min + size};
}

static float ScaleOf(const UiRect& r) {
  Canvas* c = r.GetCanvas();
  return c ? c->Scale() : 1.0f;
}

UiBox UiRect::ScreenBox() const { return CanvasBox().Scaled(ScaleOf(*this)); }

glm::vec2 UiRect::ScreenPosition() const {
  UiBox b = CanvasBox();
  return (b.min + pivot * b.Size()) * ScaleOf(*this);
}

void UiRect::SetScreenPosition(glm::vec2 screen) {
  glm::vec2 target = screen / ScaleOf(*this);
  UiBox b = CanvasBox();
  glm::vec2 now = b.min + pivot * b.Size();
  anchoredPosition += target - now;
}

void UiRect::Describe(TypeBuilder<UiRect>& t) {
  t.Field("anchorMin", &UiRect::anchorMin)
      .Field("anchorMax", &UiRect::anchorMax)
      .Field("pivot", &UiRect::pivot)
      .Field("anchoredPosition", &UiRect::anchoredPosition)
      .Field("sizeDelta", &UiRect::sizeDelta);
}

RACER_REGISTER_COMPONENT(UiRect);

}  // namespace engine
