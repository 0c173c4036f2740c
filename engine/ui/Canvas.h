#pragma once
// The root of a user interface: maps canvas units to screen pixels.
//
// Content is laid out for a reference resolution (portrait 1080x1920 by
// default) and scaled to the real screen: `match` 0 follows the screen's
// width, 1 its height, values between blend the two (geometrically, so a
// screen twice as wide and half as tall stays at scale 1 with match 0.5).
//
// Draw order is hierarchy order: parents before children, siblings in
// order; canvases by `sortOrder` (higher on top), then in the order they
// were enabled. Pointers go to the topmost element.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};  // canvas units
  float match = 0.0f;                               // 0 width .. 1 height
  int sortOrder = 0;

  // Pixels per canvas unit for the current screen.
  float Scale() const;
  glm::vec2 Size() const;  // the canvas in canvas units (screen size / scale)
  UiBox Box() const { return {{0, 0}, Size()}; }
  glm::vec2 ScreenToCanvas(glm::vec2 screen) const { return screen / Scale(); }
  glm::vec2 CanvasToScreen(glm::vec2 canvas) const { return canvas * Scale(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

  static void Describe(TypeBuilder<Canvas>& t);
};

}  // namespace engine
