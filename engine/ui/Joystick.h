#pragma once
// The virtual joystick the player steers with. Its UiRect is the region
// that takes the finger (for instance the lower 60% of the screen:
// anchorMin [0, 0.4], anchorMax [1, 1], sizeDelta [0, 0]); the stick
// centres where the finger went down and the drag from there, over
// `radius` canvas units, is full deflection. Mouse drags and touches feed it
// through the UI system alike, and so does the autopilot's synthetic
// pointer; with no finger down the arrow keys steer (Left x = -1, Right
// x = +1, both or neither 0; Up and Down likewise for y), and so does a game
// controller's left stick or d-pad (engine::Input::PadStick), added to the
// keys and clamped to -1..1 per axis.
//
// Hiding hides the base and knob. By default a hidden stick keeps taking
// touches and reading them (a tuning toggle hides it without taking the
// steering away); with `inputWhileHidden` off a hidden stick is inert and
// reads zero.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiPointer.h"

namespace engine {

class Joystick : public Component, public UiPointerHandler, public UiPaintable {
 public:
  float radius = 150.0f;   // canvas units of drag for full deflection; must be > 0
  float deadZone = 0.0f;   // fraction of full deflection that still reads zero
  bool keyboard = true;    // arrow keys steer while no finger is down
  bool inputWhileHidden = true;
  // A hidden stick still shows under the finger while it is held: the
  // player sees what they steer with, and nothing clutters the road between.
  bool drawWhileHeld = false;
  Color baseColor{1.0f, 1.0f, 1.0f, 0.6f};
  Color knobColor{1.0f, 1.0f, 1.0f, 0.85f};
  float knobRadius = 60.0f;  // canvas units
  // Pictures for the base and the knob; without them a ring and a disc.
  std::shared_ptr<const Sprite> baseSprite;
  std::shared_ptr<const Sprite> knobSprite;

  // x to the right, y up, each -1..1, length at most 1; zero when inactive.
  glm::vec2 Direction() const;
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  bool IsHeld() const { return pointerId_ >= 0; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // Where the stick is centred and where the knob is, in canvas units
  // (meaningful while held).
  glm::vec2 Origin() const { return origin_; }
  glm::vec2 KnobPosition() const;

  bool AcceptsPointer() const override { return TakesInput() && !IsHeld(); }
  bool CatchesWithoutGraphic() const override { return TakesInput(); }
  void OnPointerDown(const UiPointer& p) override;
  void OnPointerDrag(const UiPointer& p) override;
  void OnPointerUp(const UiPointer& p) override;

  void Paint(UiPainter& painter) const override;

  void OnCreate() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Joystick>& t);

 private:
  bool TakesInput() const { return visible_ || inputWhileHidden; }
  glm::vec2 ToCanvas(glm::vec2 screen) const;
  glm::vec2 FingerDirection() const;
  void Release();

  bool visible_ = true;
  int pointerId_ = -1;
  glm::vec2 origin_{0.0f}, current_{0.0f};  // canvas units, y down
};

}  // namespace engine
