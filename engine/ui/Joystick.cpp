/*
 * Turns one finger's drag into a stick direction, with keys and controller as the fallback. The
 * pointer handlers record the finger's id, where it went down and where it is now, in canvas
 * units; FingerDirection derives the deflection from these, and both Direction and the drawn knob
 * use it. Release ends the hold, whether the finger lifts, the component is disabled or the stick
 * stops taking input.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiPainter.h"

namespace engine {

namespace {
constexpr float kDefaultRadius = 150.0f;
}

glm::vec2 Joystick::ToCanvas(glm::vec2 screen) const {
  Canvas* c = gameObject().GetComponentInParent<Canvas>(true);
  return c ? c->ScreenToCanvas(screen) : screen;
}

// With radius 150, a finger 75 units above the origin reads (0, 0.5). Longer drags are cut to
// length 1. The dead zone only cuts off and does not rescale: at 0.2, a deflection of 0.19 reads
// zero and 0.21 stays 0.21.
glm::vec2 Joystick::FingerDirection() const {
  glm::vec2 d = (current_ - origin_) / radius;
  d.y = -d.y;  // canvas y runs down; the stick's y runs up
  float len = glm::length(d);
  if (len > 1.0f) d /= len;
  if (len <= 0.0f || len < deadZone) return {0.0f, 0.0f};
  return d;
}

glm::vec2 Joystick::Direction() const {
  if (!IsActiveAndEnabled() || !TakesInput()) return {0.0f, 0.0f};
  // A held finger wins outright: even resting in the dead zone it reads zero, and keys are not
  // consulted.
  if (IsHeld()) return FingerDirection();
  if (!keyboard) return {0.0f, 0.0f};
  auto axis = [](Key negative, Key positive) {
    return (Input::GetKey(positive) ? 1.0f : 0.0f) - (Input::GetKey(negative) ? 1.0f : 0.0f);
  };
  glm::vec2 d = glm::vec2(axis(Key::Left, Key::Right), axis(Key::Down, Key::Up)) + Input::PadStick();
  return glm::clamp(d, glm::vec2(-1.0f), glm::vec2(1.0f));
}

// Built from the processed direction, so the knob stays within the base's radius and sits at its
// centre inside the dead zone. The y flip is undone for drawing.
glm::vec2 Joystick::KnobPosition() const {
  glm::vec2 d = FingerDirection();
  return origin_ + glm::vec2(d.x, -d.y) * radius;
}

void Joystick::SetVisible(bool visible) {
  visible_ = visible;
  // Hiding drops a held finger only if the hidden stick no longer takes input; otherwise the drag
  // goes on.
  if (!TakesInput()) Release();
}

void Joystick::Release() {
  pointerId_ = -1;
  origin_ = current_ = {0.0f, 0.0f};
}

void Joystick::OnPointerDown(const UiPointer& p) {
  pointerId_ = p.id;
  origin_ = current_ = ToCanvas(p.position);
}

void Joystick::OnPointerDrag(const UiPointer& p) {
  if (p.id == pointerId_) current_ = ToCanvas(p.position);
}

void Joystick::OnPointerUp(const UiPointer& p) {
  if (p.id == pointerId_) Release();
}

void Joystick::OnCreate() {
  // Written as a negated comparison so that NaN is replaced too; FingerDirection divides by
  // radius.
  if (!(radius > 0.0f)) {
    Log::Errorf("Joystick on '{}': radius must be greater than 0, got {}; using {}", gameObject().Path(), radius,
                kDefaultRadius);
    radius = kDefaultRadius;
  }
}

// Without this, a finger lost while disabled would leave the stick held, and AcceptsPointer would
// refuse the next one.
void Joystick::OnDisable() { Release(); }

void Joystick::Paint(UiPainter& painter) const {
  if (!IsHeld() || (!visible_ && !drawWhileHeld)) return;
  auto draw = [&](glm::vec2 center, float r, Color color, const std::shared_ptr<const Sprite>& sprite, bool ring) {
    if (!sprite) return painter.Disc(center, r, color, ring);
    Quad2D q;
    q.color = color;
    q.sprite = sprite;
    painter.Quad({center - glm::vec2(r), center + glm::vec2(r)}, std::move(q));
  };
  // Base first, so that the knob is painted over it.
  draw(origin_, radius, baseColor, baseSprite, true);
  draw(KnobPosition(), knobRadius, knobColor, knobSprite, false);
}

void Joystick::Describe(TypeBuilder<Joystick>& t) {
  t.Field("radius", &Joystick::radius)
      .Field("deadZone", &Joystick::deadZone)
      .Field("keyboard", &Joystick::keyboard)
      .Field("inputWhileHidden", &Joystick::inputWhileHidden)
      .Field("drawWhileHeld", &Joystick::drawWhileHeld)
      .Field("visible", &Joystick::visible_)
      .Field("baseColor", &Joystick::baseColor)
      .Field("knobColor", &Joystick::knobColor)
      .Field("knobRadius", &Joystick::knobRadius)
      .Field("baseSprite", &Joystick::baseSprite)
      .Field("knobSprite", &Joystick::knobSprite)
      .Method("Show", &Joystick::Show)
      .Method("Hide", &Joystick::Hide)
      .Method("SetVisible", &Joystick::SetVisible);
}

RACER_REGISTER_COMPONENT(Joystick);

}  // namespace engine
