#pragma once
// The root of a user interface: maps canvas units to screen pixels.
//
// Content is laid out for a reference resolution (portrait 1080x1920 by
// default) and scaled to the real screen: `match` 0 follows the screen's
// width, 1 its height, values between blend the two (geometrically, so a
// screen twice as wide and half as tall stays at scale 1 with match 0.5).
// With `fitWidth` the scale never passes the screen's width over the
// reference width: on a screen narrower than the reference's shape (a tall
// phone, a window dragged narrow) the whole reference width still shows,
// and the extra room goes above and below instead of the sides being cut.
//
// A canvas with `followWorld` hangs on a scene object in the world (a name
// tag over a racer): its box, `worldBoxSize` units, is centred on where the
// main camera sees the object, scaled as a screen canvas of the same
// reference resolution would be, so tags and HUD share one size of text. It shows only while the object is in front of that camera;
// with `keepOnScreen` it is kept whole on the screen.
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
  bool fitWidth = false;
  int sortOrder = 0;
  bool followWorld = false;
  glm::vec2 worldBoxSize{400.0f, 120.0f};  // canvas units
  // Canvas units kept free at the bottom of the screen (a banner strip under
  // the game): the canvas ends that much higher. Not for world canvases.
  float reserveBottom = 0.0f;
  // A world-following box slides back inside the screen, `screenMargin`
  // canvas units from its edges, rather than be cut off there; while its
  // object is off the screen it is not shown.
  bool keepOnScreen = false;
  float screenMargin = 0.0f;
  // Opacity of everything on the canvas, 0..1 (0 draws nothing; pointers
  // still reach it).
  float alpha = 1.0f;

  // Pixels per canvas unit for the current screen.
  float Scale() const;
  // The canvas in canvas units: screen size / scale less reserveBottom, or
  // worldBoxSize when it follows the world.
  glm::vec2 Size() const;
  UiBox Box() const;
  // False while a world-following canvas is behind the camera (or there is
  // no camera): it then draws nothing and takes no pointers.
  bool IsShown() const;
  // Places a world-following canvas again (the UI system does so before
  // painting, after the frame has moved things); otherwise once per frame.
  void RefreshPlacement() const { Place(true); }
  glm::vec2 ScreenToCanvas(glm::vec2 screen) const { return screen / Scale(); }
  glm::vec2 CanvasToScreen(glm::vec2 canvas) const { return canvas * Scale(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

  static void Describe(TypeBuilder<Canvas>& t);

 private:
  struct Placement {
    long long frame = -1;
    glm::ivec2 screen{0};
    UiBox box;
    bool shown = true;
  };
  const Placement& Place(bool force = false) const;
  mutable Placement placement_;  // kept through a frame: finding the camera walks the scene
};

}  // namespace engine
