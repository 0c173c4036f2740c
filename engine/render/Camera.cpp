/*
 * Builds view and projection matrices from the object's transform and lens fields, and converts
 * between world points and screen pixels. World-to-screen goes through the cached pair in
 * Matrices(), while ScreenPointToRay() inverts freshly built matrices and ScreenToWorldPoint()
 * extends its ray. Main() chooses among the enabled cameras.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"

namespace engine {

// The world is left-handed (x right, y up, z forward), and so is view space:
// the camera looks along its +z, so +x lands on the right of the screen.

float Camera::Aspect() const {
  glm::ivec2 s = Input::ScreenSize();
  if (s.x <= 0 || s.y <= 0) return 9.0f / 16.0f;
  return static_cast<float>(s.x) / static_cast<float>(s.y);
}

glm::mat4 Camera::ViewMatrix() const {
  // Only position and rotation enter the pose, so the object's scale does not stretch the view.
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  // The clamps keep the matrix finite and invertible: nearClip 0 and farClip 0 become 0.0001 and
  // 0.0011.
  float fov = glm::clamp(fieldOfView, 1.0f, 179.0f);
  float n = std::max(nearClip, 1e-4f);
  float f = std::max(farClip, n + 1e-3f);
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, n, f);
}

const Camera::Lens& Camera::Matrices() const {
  const std::uint64_t stamp = transform().ChainStamp();
  const glm::ivec2 screen = Input::ScreenSize();
  // The raw fields are compared, before clamping. Anything new that affects either matrix must
  // join this test, or stale matrices are returned.
  if (stamp != lens_.stamp || screen != lens_.screen || fieldOfView != lens_.fieldOfView ||
      nearClip != lens_.nearClip || farClip != lens_.farClip) {
    lens_.stamp = stamp;
    lens_.screen = screen;
    lens_.fieldOfView = fieldOfView;
    lens_.nearClip = nearClip;
    lens_.farClip = farClip;
    lens_.view = ViewMatrix();
    lens_.projection = ProjectionMatrix();
  }
  return lens_;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  glm::ivec2 s = Input::ScreenSize();
  const Lens& lens = Matrices();
  glm::vec4 view = lens.view * glm::vec4(world, 1.0f);
  glm::vec4 clip = lens.projection * view;
  // w equals the view depth here, so a point level with the eye would divide by zero. Behind the
  // camera x and y come out mirrored; check z first.
  float w = clip.w != 0.0f ? clip.w : 1e-6f;
  glm::vec2 ndc(clip.x / w, clip.y / w);
  // On a 540x960 screen, ndc (0, 0) gives (270, 480) and ndc y = 1 gives row 0.
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(s.x), (0.5f - ndc.y * 0.5f) * static_cast<float>(s.y), view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
  Ray r = ScreenPointToRay({screen.x, screen.y});
  // z is depth along the view axis, not along the ray.
  glm::vec3 fwd = transform().rotation() * glm::vec3(0, 0, 1);
  // The cosine between ray and axis turns depth into length: at 60 degrees it is 0.5, so depth 10
  // lies 20 units along the ray.
  float along = glm::dot(r.direction, fwd);
  glm::vec3 eye = transform().position();
  return eye + r.direction * (screen.z / (along != 0.0f ? along : 1e-6f));
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
  glm::ivec2 s = Input::ScreenSize();
  glm::vec2 ndc(screen.x / static_cast<float>(std::max(s.x, 1)) * 2.0f - 1.0f,
                1.0f - screen.y / static_cast<float>(std::max(s.y, 1)) * 2.0f);
  glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  // Unprojects the pixel on the near (-1) and far (1) planes, matching the NO depth range; the ray
  // therefore starts on the near plane, not at the eye.
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

Camera* Camera::Main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  Camera* best = nullptr;
  bool bestTagged = false;
  for (Camera* c : e->FindObjectsOfType<Camera>()) {
    if (!c->Enabled()) continue;
    bool tagged = c->gameObject().CompareTag("MainCamera");
    // A tagged camera at depth 0 beats an untagged one at depth 5; equal candidates keep the first
    // found.
    if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth > best->depth)) {
      best = c;
      bestTagged = tagged;
    }
  }
  return best;
}

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("clearColor", &Camera::clearColor)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask);
}

RACER_REGISTER_COMPONENT(Camera);

}  // namespace engine
