#pragma once
// A trigger volume on the track: when a collider tagged "Player" enters,
// this object's own transform leaves the framing of `cameraSpeedLines`'s
// camera. So a piece added by an AddCameraTarget leaves again through a
// remover on that piece's own object.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class CameraSpeedLines;

class RemoveCameraTarget : public engine::Component {
 public:
  void OnTriggerBegin(engine::Collider& other) override;
  static void Describe(engine::TypeBuilder<RemoveCameraTarget>& t);

 private:
  engine::Ref<CameraSpeedLines> cameraSpeedLines;
};
