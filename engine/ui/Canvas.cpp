/*
 * Converts between screen pixels and canvas units and keeps track of where a canvas sits. Scale is
 * the base of it: Size divides the screen by it, and Place uses both to put a world-following box
 * around its projected object. Place caches its result for the frame, while a screen canvas
 * computes its box from Size on each call. Enabling and disabling add the canvas to the UiSystem
 * and remove it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float Canvas::Scale() const {
  // At least one pixel each way, so the logarithms below stay finite when the screen reports a
  // zero size.
  glm::vec2 screen = glm::max(glm::vec2(Input::ScreenSize()), glm::vec2(1.0f));
  glm::vec2 ref = referenceResolution;
  if (ref.x <= 0 || ref.y <= 0) return 1.0f;  // reported at creation
  float m = glm::clamp(match, 0.0f, 1.0f);
  // Averaging logarithms blends the ratios geometrically: a screen of 2160x1920 against 1080x1920
  // with match 0.5 gives the square root of 2, about 1.41.
  float logScale = glm::mix(std::log(screen.x / ref.x), std::log(screen.y / ref.y), m);
  const float scale = std::exp(logScale);
  return fitWidth ? std::min(scale, screen.x / ref.x) : scale;
}

glm::vec2 Canvas::Size() const {
  if (followWorld) return glm::max(worldBoxSize, glm::vec2(0.0f));
  glm::vec2 size = glm::max(glm::vec2(Input::ScreenSize()), glm::vec2(1.0f)) / Scale();
  size.y = std::max(1.0f, size.y - std::max(0.0f, reserveBottom));
  return size;
}

const Canvas::Placement& Canvas::Place(bool force) const {
  long long frame = Time::FrameCount();
  glm::ivec2 screen = Input::ScreenSize();
  // A resize within the frame also invalidates the placement, since scale and box both depend on
  // the screen.
  if (!force && placement_.frame == frame && placement_.screen == screen) return placement_;
  placement_.frame = frame;
  placement_.screen = screen;
  placement_.shown = true;
  placement_.box = {{0, 0}, Size()};
  if (followWorld) {
    Camera* camera = Camera::Main();
    // With no camera, the depth of -1 makes the test below hide the canvas.
    glm::vec3 p = camera ? camera->WorldToScreenPoint(transform().position()) : glm::vec3(0, 0, -1);
    placement_.shown = p.z > 0;
    glm::vec2 center = glm::vec2(p) / Scale();
    if (keepOnScreen) {
      // Its object off the screen: nothing to point at. On it: slid to
      // where it is whole (a box larger than the room centred on the screen).
      glm::vec2 room = glm::max(glm::vec2(screen), glm::vec2(1.0f)) / Scale();
      if (center.x < 0 || center.y < 0 || center.x > room.x || center.y > room.y) placement_.shown = false;
      // Limits for the box's centre: a room 1080 wide, a box of 400 and a margin of 20 allow 220
      // to 860. A box of 1200 would give 620 and 460, so it is centred at 540.
      glm::vec2 lo = Size() * 0.5f + screenMargin, hi = room - Size() * 0.5f - screenMargin;
      center = glm::vec2(lo.x <= hi.x ? glm::clamp(center.x, lo.x, hi.x) : room.x * 0.5f,
                         lo.y <= hi.y ? glm::clamp(center.y, lo.y, hi.y) : room.y * 0.5f);
    }
    placement_.box = {center - Size() * 0.5f, center + Size() * 0.5f};
  }
  return placement_;
}

UiBox Canvas::Box() const { return followWorld ? Place().box : UiBox{{0, 0}, Size()}; }
bool Canvas::IsShown() const { return !followWorld || Place().shown; }

void Canvas::OnCreate() {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
    Log::Errorf("Canvas on '{}': referenceResolution must be positive, got [{}, {}]; drawing at scale 1",
                gameObject().Path(), referenceResolution.x, referenceResolution.y);
}

void Canvas::OnEnable() { Engine::Current().Subsystem<UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
  // The engine or the UI system may be gone by the time a canvas is disabled; then there is
  // nothing to leave.
  if (Engine* e = Engine::CurrentOrNull())
    if (auto* ui = e->FindSubsystem<UiSystem>()) ui->RemoveCanvas(*this);
}

void Canvas::OnLateFrame() { Engine::Current().Subsystem<UiSystem>().PaintIfDue(); }

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("match", &Canvas::match)
      .Field("fitWidth", &Canvas::fitWidth)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("followWorld", &Canvas::followWorld)
      .Field("worldBoxSize", &Canvas::worldBoxSize)
      .Field("reserveBottom", &Canvas::reserveBottom)
      .Field("keepOnScreen", &Canvas::keepOnScreen)
      .Field("screenMargin", &Canvas::screenMargin)
      .Field("alpha", &Canvas::alpha);
}

RACER_REGISTER_COMPONENT(Canvas);

}  // namespace engine
