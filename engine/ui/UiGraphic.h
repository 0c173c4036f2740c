#pragma once
// Base of everything a canvas draws from a rectangle (images, labels).
// `color` is the editor colour; selectables multiply a tint on top of it
// for their hover, pressed and disabled looks, so content never loses its
// own colour to a state change.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiRect.h"

namespace engine {

class UiPainter;

// Anything the UI system paints in hierarchy order.
class UiPaintable {
 public:
  virtual ~UiPaintable() = default;
  virtual void Paint(UiPainter& painter) const = 0;
};

class UiGraphic : public Component, public UiPaintable {
 public:
  Color color = Color::White();
  // Takes pointer presses over its rectangle (and so blocks what lies below).
  bool raycastTarget = true;

  Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  Color DrawColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }

  // The rectangle on the same object; graphics without one draw nothing.
  UiRect* Rect() const { return GetComponent<UiRect>(); }
  bool HitsScreenPoint(glm::vec2 screen) const {
    UiRect* r = Rect();
    return raycastTarget && r && r->ContainsScreenPoint(screen);
  }

  static void Describe(TypeBuilder<UiGraphic>& t) {
    t.Field("color", &UiGraphic::color).Field("raycastTarget", &UiGraphic::raycastTarget);
  }

 private:
  Color tint_ = Color::White();
};

}  // namespace engine
