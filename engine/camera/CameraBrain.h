#pragma once
// Sits on the object of the real camera and shows the live virtual camera:
// every late frame it picks the live one (see VirtualCamera), blends from the
// previous one when that changes, and writes the result to its own transform
// and to the Camera on its object, if there is one (without one, State()
// still holds the lens, so the brain works headless).
//
// A CameraImpulse (shakes, zoom punches) is added on top when the brain
// writes the real camera; State() stays the picture without it.
//
// Blends use the custom blend for the pair of camera names, else
// defaultBlend. A change of live camera in the middle of a blend starts the
// new blend from wherever the picture is. When no camera was live before,
// the first one cuts in; when none is live, the picture stays where it was.
//
// Content: {"type": "CameraBrain", "defaultBlend": {"style": "EaseInOut", "duration": 1},
//           "customBlends": "cameras/blends.json"}
#include <memory>
#include <string>

#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraState.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

namespace engine {

class CameraBrain : public Component {
 public:
  CameraBlend defaultBlend;
  std::shared_ptr<const CameraBlendSettings> customBlends;

  VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
  bool IsBlending() const { return blending_; }
  // The blend under way (defaultBlend or a custom one); meaningful while blending.
  const CameraBlend& ActiveBlend() const { return blend_; }
  float BlendWeight() const { return blending_ ? blend_.Weight(blendElapsed_) : 1.0f; }
  // The camera being blended away from; null when not blending or when the
  // blend started from the middle of another.
  VirtualCamera* BlendingFrom() const { return blending_ ? from_.Get() : nullptr; }
  bool IsLive(const VirtualCamera& camera) const;

  // Shows this camera whatever the priorities, while it is active and enabled;
  // null returns to choosing by priority.
  void SetOverride(VirtualCamera* camera) { override_ = camera; }
  VirtualCamera* Override() const { return override_.Get(); }

  // What was last written to the real camera.
  const CameraState& State() const { return state_; }
  float fieldOfView() const { return state_.fieldOfView; }

  // (incoming, outgoing) when the live camera changes; either may be null.
  Event<VirtualCamera*, VirtualCamera*> OnLiveCameraChanged;

  // The camera that priorities choose now, or null.
  VirtualCamera* PickLiveCamera() const;

  void OnLateFrame() override;
  static void Describe(TypeBuilder<CameraBrain>& t);

 private:
  void Update(float dt);
  void Apply();
  CameraBlend BlendFor(const std::string& from, const VirtualCamera& to) const;

  Ref<VirtualCamera> live_;
  std::string liveName_;  // for choosing the blend once the live camera is destroyed
  Ref<VirtualCamera> override_;
  bool hadLive_ = false;  // some camera was live and the picture is its

  bool blending_ = false;
  CameraBlend blend_;
  float blendElapsed_ = 0;
  Ref<VirtualCamera> from_;
  CameraState fromState_;  // the outgoing picture; follows from_ while it lives
  CameraState state_;
};

}  // namespace engine
