#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float Canvas::Scale() const {
  glm::vec2 screen = glm::max(glm::vec2(Input::ScreenSize()), glm::vec2(1.0f));
  glm::vec2 ref = referenceResolution;
  if (ref.x <= 0 || ref.y <= 0) return 1.0f;  // reported at creation
  float m = glm::clamp(match, 0.0f, 1.0f);
  float logScale = glm::mix(std::log(screen.x / ref.x), std::log(screen.y / ref.y), m);
  return std::exp(logScale);
}

glm::vec2 Canvas::Size() const { return glm::max(glm::vec2(Input::ScreenSize()), glm::vec2(1.0f)) / Scale(); }

void Canvas::OnCreate() {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
    Log::Errorf("Canvas on '{}': referenceResolution must be positive, got [{}, {}]; drawing at scale 1",
                gameObject().Path(), referenceResolution.x, referenceResolution.y);
}

void Canvas::OnEnable() { Engine::Current().Subsystem<UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
  if (Engine* e = Engine::CurrentOrNull())
    if (auto* ui = e->FindSubsystem<UiSystem>()) ui->RemoveCanvas(*this);
}

void Canvas::OnLateFrame() { Engine::Current().Subsystem<UiSystem>().PaintIfDue(); }

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("match", &Canvas::match)
      .Field("sortOrder", &Canvas::sortOrder);
}

RACER_REGISTER_COMPONENT(Canvas);

}  // namespace engine
