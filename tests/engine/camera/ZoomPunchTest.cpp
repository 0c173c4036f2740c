#include "CameraFixture.h"

#include "engine/anim/Animator.h"

using cameratest::CameraFixture;

namespace {

using ZoomPunchTest = CameraFixture;

// The race camera's zoom punch: an animator on a rig plays a state by name
// that narrows the lens of the virtual camera below it; the brain carries the
// lens to the real camera on the same frame.
TEST_F(ZoomPunchTest, AnimatedLensReachesTheRealCamera) {
  engine::GameObject* rig = eng.CreateObject("Cameras");
  engine::GameObject* gameView = eng.CreateObject("GameView", &rig->transform());
  auto* vcam = gameView->AddComponent<engine::VirtualCamera>();
  vcam->fieldOfView = 60;
  auto* anim = rig->AddComponent<engine::Animator>();
  engine::ReadContext c;
  c.field = "controller";
  engine::FieldCodec<std::shared_ptr<const engine::AnimatorController>>::Read(anim->controller, engine::Json::parse(R"({
      "states": [{"name": "Idle"},
                 {"name": "CameraZoomIn", "tracks": [{"target": "GameView", "property": "VirtualCamera.fieldOfView",
                                                      "curve": [[0, 60], [0.2, 50]]}]},
                 {"name": "CameraZoomOut", "next": "Idle",
                  "tracks": [{"target": "GameView", "property": "VirtualCamera.fieldOfView",
                              "curve": [[0, 50], [0.4, 60]]}]}]})"), c);
  eng.Frame();
  anim->Play("CameraZoomIn");
  eng.RunFrames(5);
  EXPECT_NEAR(camera->fieldOfView, 55.0f, 1e-3f);
  eng.RunFrames(50);
  EXPECT_NEAR(camera->fieldOfView, 50.0f, 1e-3f);  // held at the end of the state
  anim->Play("CameraZoomOut");
  eng.RunFrames(21);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-3f);
}

}  // namespace
