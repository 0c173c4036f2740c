#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/camera/CameraImpulse.h"
#include "engine/camera/CameraRegistry.h"
#include "engine/camera/TargetGroup.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

VirtualCamera* CameraBrain::PickLiveCamera() const {
  if (VirtualCamera* o = override_.Get(); o && o->IsActiveAndEnabled()) return o;
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : CameraRegistry::Of(Engine::Current()).Live<VirtualCamera>()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->ActivationOrder() > best->ActivationOrder()))
      best = c;
  }
  return best;
}

bool CameraBrain::IsLive(const VirtualCamera& camera) const {
  return live_.Get() == &camera || BlendingFrom() == &camera;
}

bool VirtualCamera::IsLive() const {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return false;
  for (CameraBrain* b : e->FindObjectsOfType<CameraBrain>())
    if (b->IsLive(*this)) return true;
  return false;
}

CameraBlend CameraBrain::BlendFor(const std::string& from, const VirtualCamera& to) const {
  if (customBlends) {
    const CameraBlend* b = customBlends->Find(from, to.gameObject().Name());
    if (b) return *b;
  }
  return defaultBlend;
}

void CameraBrain::OnLateFrame() { Update(Time::DeltaTime()); }

void CameraBrain::Update(float dt) {
  // Targets first, then every camera, so each reads this frame's poses.
  CameraRegistry& registry = CameraRegistry::Of(Engine::Current());
  for (TargetGroup* g : registry.Live<TargetGroup>())
    if (g->IsActiveAndEnabled()) g->UpdateForFrame();
  for (VirtualCamera* c : registry.Live<VirtualCamera>())
    if (c->IsActiveAndEnabled()) c->UpdateForFrame(dt);

  VirtualCamera* next = PickLiveCamera();
  VirtualCamera* previous = live_.Get();  // null also when the live camera was destroyed
  const bool changed = !(live_ == Ref<VirtualCamera>(next));
  if (changed) {
    if (next && hadLive_) {
      blend_ = BlendFor(liveName_, *next);
      if (blend_.IsCut()) {
        blending_ = false;
      } else {
        // From the middle of a blend, or from a camera that is gone, the
        // blend starts from the picture as it is.
        if (blending_ || !previous) {
          from_ = nullptr;
          fromState_ = state_;
        } else {
          from_ = previous;
          fromState_ = previous->State();
        }
        blending_ = true;
        blendElapsed_ = 0;
      }
    } else {
      blending_ = false;
    }
    live_ = next;
    liveName_ = next ? next->gameObject().Name() : std::string();
  }

  if (blending_) {
    blendElapsed_ += dt;
    // A camera switched off stays where it was last, so its State() is still the picture it left.
    if (VirtualCamera* f = from_.Get()) fromState_ = f->State();
    // Frame times summed in float fall a hair short of the duration.
    if (blendElapsed_ + 1e-5f >= blend_.duration) blending_ = false;
  }
  if (next) {
    state_ = blending_ ? Blend(fromState_, next->State(), blend_.Weight(blendElapsed_)) : next->State();
    hadLive_ = true;
    Apply();
  } else {
    // Nothing to show: keep the picture, and let the next camera cut in.
    blending_ = false;
    hadLive_ = false;
  }
  if (changed) OnLiveCameraChanged.Invoke(next, previous);
}

void CameraBrain::Apply() {
  glm::vec3 position = state_.position;
  glm::quat rotation = state_.rotation;
  float fieldOfView = state_.fieldOfView;
  if (const CameraImpulse* impulse = Engine::Current().FindSubsystem<CameraImpulse>(); impulse && !impulse->IsQuiet()) {
    position += rotation * impulse->positionOffset;
    rotation = glm::normalize(rotation * glm::quat(glm::radians(impulse->rotationOffset)));
    fieldOfView = std::clamp(fieldOfView + impulse->fieldOfViewOffset, 1.0f, 170.0f);
  }
  transform().SetPositionAndRotation(position, rotation);
  if (Camera* cam = GetComponent<Camera>()) {
    cam->fieldOfView = fieldOfView;
    cam->nearClip = state_.nearClip;
    cam->farClip = state_.farClip;
  }
}

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) {
  t.Field("defaultBlend", &CameraBrain::defaultBlend).Field("customBlends", &CameraBrain::customBlends);
}

RACER_REGISTER_COMPONENT(CameraBrain);

}  // namespace engine
