#pragma once
// A trigger volume on the track: when a collider tagged "Player" enters,
// `transform` joins the framing of `cameraSpeedLines`'s camera (weight 0.5,
// radius 0.5), once however often it is driven through.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

class CameraSpeedLines;

class AddCameraTarget : public engine::Component {
 public:
  void OnTriggerBegin(engine::Collider& other) override;
  static void Describe(engine::TypeBuilder<AddCameraTarget>& t);

 private:
  engine::Ref<CameraSpeedLines> cameraSpeedLines;
  engine::Ref<engine::Transform> piece;  // "transform" in content: the piece to frame
};
