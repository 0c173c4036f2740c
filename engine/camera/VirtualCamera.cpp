#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera/CameraRegistry.h"
#include "engine/camera/TargetGroup.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// One counter for all cameras: a larger number means a later activation, which the brain uses to
// settle equal priorities.
std::uint64_t nextActivation = 0;

// Fraction of the gap closed in dt with a lag of `damping` seconds.
float Closing(float dt, float damping) { return damping <= 0 ? 1.0f : 1.0f - std::exp(-dt / damping); }

// Group targets move in their own late frame; make sure they have moved
// before this camera reads them.
void Refresh(Transform& t) {
  if (TargetGroup* g = t.GetComponent<TargetGroup>()) g->UpdateForFrame();
}

// Where a target stands: a group's members' centre as they are now, which
// holds even for a group that rides below the camera that follows it.
glm::vec3 AnchorOf(const Transform& t) {
  const TargetGroup* g = t.GetComponent<TargetGroup>();
  return g && !g->IsEmpty() ? g->Center() : t.position();
}

}  // namespace

glm::vec3 VirtualCamera::ShownPosition() const {
  glm::vec3 p = transform().position();
  // The two corners may be given in any order: x values of 5 and -5 still confine to -5..5.
  return confine ? glm::clamp(p, glm::min(confineMin, confineMax), glm::max(confineMin, confineMax)) : p;
}

CameraState VirtualCamera::State() const {
  CameraState s;
  s.position = ShownPosition();
  s.rotation = transform().rotation();
  s.fieldOfView = fieldOfView;
  s.nearClip = nearClip;
  s.farClip = farClip;
  return s;
}

void VirtualCamera::Prioritize() { activationOrder_ = ++nextActivation; }

void VirtualCamera::OnEnable() {
  Prioritize();
  // The first update after enabling jumps to the target instead of gliding in from an old pose.
  snap_ = true;
  CameraRegistry::Of(Engine::Current()).Add(*this);
}

void VirtualCamera::OnDisable() {
  if (Engine* e = Engine::CurrentOrNull()) CameraRegistry::Of(*e).Remove(*this);
}

void VirtualCamera::OnLateFrame() { UpdateForFrame(Time::DeltaTime()); }

glm::vec3 VirtualCamera::DesiredPosition(const Transform& target) const {
  glm::vec3 offset = followOffset;
  switch (followSpace) {
    case FollowSpace::World: break;
    case FollowSpace::Target: offset = target.rotation() * followOffset; break;
    case FollowSpace::TargetHeading: {
      glm::vec3 f = target.forward();
      float yaw = std::atan2(f.x, f.z);  // about +y, 0 along +z
      offset = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * followOffset;
      break;
    }
  }
  const TargetGroup* group = frameGroup ? target.GetComponent<TargetGroup>() : nullptr;
  const float length = glm::length(offset);
  if (group && !group->IsEmpty() && length > 1e-4f) {
    // The narrower of the lens's two angles: a portrait screen is narrow across.
    const glm::vec2 screen = glm::max(glm::vec2(Input::ScreenSize()), glm::vec2(1.0f));
    const float tanHalf = std::tan(glm::radians(fieldOfView * 0.5f)) * std::min(1.0f, screen.x / screen.y);
    const float fit = group->BoundingRadius() * framePadding / std::max(tanHalf, 1e-3f);
    const float distance = std::clamp(fit, length, std::max(length, maxFrameDistance));
    offset *= distance / length;
  }
  return AnchorOf(target) + offset;
}

void VirtualCamera::UpdateForFrame(float dt) {
  long long frame = Time::FrameCount();
  if (frame == updatedFrame_) return;
  updatedFrame_ = frame;
  Transform& self = transform();

  if (Transform* target = follow.Get()) {
    Refresh(*target);
    glm::vec3 desired = DesiredPosition(*target);
    glm::vec3 p = self.position();
    if (snap_) p = desired;
    else
      for (int axis = 0; axis < 3; ++axis) p[axis] += (desired[axis] - p[axis]) * Closing(dt, followDamping[axis]);
    self.SetPosition(p);
  }

  if (Transform* target = lookAt.Get()) {
    Refresh(*target);
    glm::vec3 to = AnchorOf(*target) + lookAtOffset - ShownPosition();
    glm::vec3 up(0, 1, 0);
    float length = glm::length(to);
    // Straight above or below there is no heading to keep: hold the rotation.
    if (length > 1e-5f && glm::length(glm::cross(to / length, up)) > 1e-4f) {
      glm::quat desired = glm::quatLookAtLH(to / length, up);
      glm::quat r = snap_ ? desired : glm::slerp(self.rotation(), desired, Closing(dt, aimDamping));
      self.SetRotation(glm::normalize(r));
    }
  }
  snap_ = false;
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("fieldOfView", &VirtualCamera::fieldOfView)
      .Field("nearClip", &VirtualCamera::nearClip)
      .Field("farClip", &VirtualCamera::farClip)
      .Field("followSpace", &VirtualCamera::followSpace)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("followDamping", &VirtualCamera::followDamping)
      .Field("frameGroup", &VirtualCamera::frameGroup)
      .Field("framePadding", &VirtualCamera::framePadding)
      .Field("maxFrameDistance", &VirtualCamera::maxFrameDistance)
      .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
      .Field("aimDamping", &VirtualCamera::aimDamping)
      .Field("confine", &VirtualCamera::confine)
      .Field("confineMin", &VirtualCamera::confineMin)
      .Field("confineMax", &VirtualCamera::confineMax)
      .Method("Prioritize", &VirtualCamera::Prioritize)
      .Method("Snap", &VirtualCamera::Snap);
}

RACER_REGISTER_COMPONENT(VirtualCamera);

}  // namespace engine
