#pragma once
// Anchored rectangles for objects under a Canvas.
//
// Canvas space has its origin at the top left of the screen, x to the right
// and y down (the same directions as pointer positions), in canvas units:
// screen pixels divided by the canvas scale. Anchors are fractions of the
// parent's rectangle ((0, 0) its top left, (1, 1) its bottom right); the
// pivot is a fraction of this rectangle's own size.
//
//   size     = (anchorMax - anchorMin) * parentSize + sizeDelta
//   pivot at = parentMin + lerp(anchorMin, anchorMax, pivot) * parentSize + anchoredPosition
//
// Anchors together ((0.5, 0.5) both) give a fixed-size box placed relative to
// a point; anchors apart ((0, 0) and (1, 1)) stretch with the parent, and
// sizeDelta then shrinks (negative) or grows it.
//
// The object's transform scale (x, y) scales the box about its pivot, and
// with it everything below (positions, sizes, text), so an animated pop of
// a counter or a picture needs nothing but its localScale. The transform's
// position and rotation play no part: move a rectangle (or animate it) by
// its anchoredPosition.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class Canvas;

// An axis-aligned box, min at the top left.
struct UiBox {
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  // Half-open on the far edges, so neighbouring boxes never both claim a point.
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  UiBox Scaled(float s) const { return {min * s, max * s}; }
  friend bool operator==(const UiBox&, const UiBox&) = default;
};

class UiRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f};  // canvas units, y down
  glm::vec2 sizeDelta{100.0f, 100.0f};  // canvas units
  // The least either side of the box may measure on the screen, in points
  // (Input::PixelsPerPoint); on a screen where it would come out smaller
  // (a phone held sideways, a small window) the box grows about its pivot,
  // and everything under it with it. For what a finger must hit; 0: none.
  float minPoints = 0.0f;

  // The canvas this rectangle lays out in: the nearest one among its
  // object and parents; null when there is none (the screen then serves as
  // a canvas of scale 1).
  Canvas* GetCanvas() const;

  // The box in canvas units. An object that carries the Canvas itself
  // covers the whole canvas whatever its own fields say.
  UiBox CanvasBox() const;
  // The box in screen pixels.
  UiBox ScreenBox() const;
  bool ContainsScreenPoint(glm::vec2 screen) const { return ScreenBox().Contains(screen); }

  // Moves the rectangle so that its pivot lands on a screen point (effects
  // that start at a 3D object's screen position).
  void SetScreenPosition(glm::vec2 screen);
  glm::vec2 ScreenPosition() const;  // where the pivot is, in pixels
  // The product of this rectangle's and its parent rectangles' scales.
  glm::vec2 LossyScale() const { return Compute().scale; }

  // Shorthands for content made in code.
  void Stretch(glm::vec2 min = {0, 0}, glm::vec2 max = {1, 1}) {
    anchorMin = min;
    anchorMax = max;
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }

  static void Describe(TypeBuilder<UiRect>& t);

 private:
  struct Layout {
    UiBox box;
    glm::vec2 scale{1.0f};
  };
  Layout Compute() const;
  Layout ParentLayout() const;
};

}  // namespace engine
