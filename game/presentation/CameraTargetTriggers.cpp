/*
 * Both triggers react only to colliders tagged "Player" and leave the list work to the
 * CameraSpeedLines they refer to, doing nothing when that reference is empty.
 */
#include "engine/physics/Collider.h"
#include "game/presentation/AddCameraTarget.h"
#include "game/presentation/CameraSpeedLines.h"
#include "game/presentation/RemoveCameraTarget.h"

RACER_REGISTER_COMPONENT(AddCameraTarget);
RACER_REGISTER_COMPONENT(RemoveCameraTarget);

void AddCameraTarget::OnTriggerBegin(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  // An unset piece is harmless, as AddTarget returns on null.
  if (CameraSpeedLines* lines = cameraSpeedLines.Get()) lines->AddTarget(piece.Get(), 0.5f, 0.5f);
}

void AddCameraTarget::Describe(engine::TypeBuilder<AddCameraTarget>& t) {
  t.Field("cameraSpeedLines", &AddCameraTarget::cameraSpeedLines).Field("transform", &AddCameraTarget::piece);
}

void RemoveCameraTarget::OnTriggerBegin(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  // Removes this object's own transform, so the component must sit on the very piece that was
  // added; otherwise nothing matches and the framing stays as it was.
  if (CameraSpeedLines* lines = cameraSpeedLines.Get()) lines->RemoveTarget(&transform());
}

void RemoveCameraTarget::Describe(engine::TypeBuilder<RemoveCameraTarget>& t) {
  t.Field("cameraSpeedLines", &RemoveCameraTarget::cameraSpeedLines);
}
