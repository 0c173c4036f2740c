#pragma once
// A camera shot: where the real camera should be, where it should look and
// with which lens. The camera brain shows the live one: among the virtual
// cameras that are active and enabled, the one of highest priority, the most
// recently enabled winning a tie.
//
// Every late frame the virtual camera moves its own transform:
//   body  with a follow target, to the target's position plus followOffset
//         (in world axes, the target's axes, or the target's heading only),
//         closing the gap with a lag of followDamping seconds per world axis;
//         without one it stays where its transform is. With `frameGroup` and
//         a target group to follow, the offset keeps its direction and grows
//         until the group's bounding sphere, `framePadding` times, fits the
//         lens (up to `maxFrameDistance`).
//   confine  with `confine`, the position shown is kept inside a world box
//   aim   with a look-at target, turns toward the target's position plus
//         lookAtOffset with a lag of aimDamping seconds; without one it keeps
//         its own rotation.
// A lag of d seconds closes 63 % of the gap in d seconds whatever the frame
// time; 0 is rigid. A camera that is turned on starts in place, undamped.
//
// Content:
//   {"type": "VirtualCamera", "priority": 10, "follow": {"ref": "racer"}, "lookAt": {"ref": "racer"},
//    "followSpace": "TargetHeading", "followOffset": [0, 3, -8], "followDamping": [0.1, 0.3, 0.2],
//    "lookAtOffset": [0, 1, 0], "aimDamping": 0.1, "fieldOfView": 55}
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

enum class FollowSpace {
  World,          // the offset is in world axes
  Target,         // the offset turns with the target, roll and pitch included
  TargetHeading,  // the offset turns with the target's heading (yaw) only
};

template <>
struct EnumNames<FollowSpace> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, FollowSpace> values[] = {
      {"World", FollowSpace::World}, {"Target", FollowSpace::Target}, {"TargetHeading", FollowSpace::TargetHeading}};
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;

  // lens
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;      // scene units
  float farClip = 1000.0f;

  // body
  FollowSpace followSpace = FollowSpace::World;
  glm::vec3 followOffset{0.0f, 3.0f, -8.0f};  // scene units from the follow target
  glm::vec3 followDamping{0.0f};              // seconds of lag per world axis
  bool frameGroup = false;
  float framePadding = 1.2f;
  float maxFrameDistance = 60.0f;

  // aim
  glm::vec3 lookAtOffset{0.0f};  // world units added to the look-at target's position
  float aimDamping = 0.0f;       // seconds of lag

  // confine: with `confine` set the shot never leaves the world box
  // confineMin..confineMax, however the camera is moved (followed, carried
  // by a parent, placed): a shot that must stay over the road and clear of
  // what stands beside it. Only what is shown is kept in; the transform
  // keeps the offset it is carried at, so the shot comes back to it.
  bool confine = false;
  glm::vec3 confineMin{-1e6f};
  glm::vec3 confineMax{1e6f};

  // The pose (this object's transform, confined) and lens, as the brain reads it.
  CameraState State() const;
  glm::vec3 ShownPosition() const;

  // The next update places the camera without damping (after a teleport of
  // its target, a restart).
  void Snap() { snap_ = true; }
  // Makes this camera the most recently enabled, so it wins a priority tie.
  void Prioritize();
  std::uint64_t ActivationOrder() const { return activationOrder_; }
  // Whether a camera brain shows this camera now, alone or in a blend.
  bool IsLive() const;

  // Moves the camera by `dt` seconds as above. Runs once a frame however many
  // callers ask; the brain asks before it reads the camera.
  void UpdateForFrame(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;
  static void Describe(TypeBuilder<VirtualCamera>& t);

 private:
  glm::vec3 DesiredPosition(const Transform& target) const;

  bool snap_ = true;
  std::uint64_t activationOrder_ = 0;
  long long updatedFrame_ = -1;
};

}  // namespace engine
