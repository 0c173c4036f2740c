#pragma once
// What a widget hears from the pointer: press, drag, release, click, and
// hover for the mouse. Positions are screen pixels, origin top left.
#include <glm/glm.hpp>

namespace engine {

struct UiPointer {
  int id = 0;                      // 0 the mouse, 1.. touches
  glm::vec2 position{0.0f};        // now
  glm::vec2 pressPosition{0.0f};   // where it went down
};

// Mixed into components that react to pointers. The UI system sends a
// pointer's drag and release to the handler that took its press, wherever
// the pointer has moved; a click follows the release only when the pointer
// is released over the handler that took the press.
class UiPointerHandler {
 public:
  virtual ~UiPointerHandler() = default;

  // False while the widget should let presses fall through (not
  // interactable); the press then goes to the next handler up the hierarchy.
  virtual bool AcceptsPointer() const { return true; }
  // A handler that catches pointers across its own rectangle even without a
  // graphic that takes raycasts (the joystick's invisible region).
  virtual bool CatchesWithoutGraphic() const { return false; }

  virtual void OnPointerDown(const UiPointer&) {}
  virtual void OnPointerDrag(const UiPointer&) {}
  virtual void OnPointerUp(const UiPointer&) {}
  virtual void OnPointerClick(const UiPointer&) {}
  virtual void OnPointerEnter(const UiPointer&) {}
  virtual void OnPointerExit(const UiPointer&) {}
};

}  // namespace engine
