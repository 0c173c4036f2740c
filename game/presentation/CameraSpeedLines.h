#pragma once
// Sits on a race virtual camera. When the racer that camera follows takes a
// booster, the speed lines below it (the first particle system on its
// object or below) play; other racers' boosts leave them alone. It also
// keeps the camera's target group (the first one on its object or below):
// the followed racer first, weight 2 and radius 2, then the track pieces
// that AddCameraTarget adds and RemoveCameraTarget takes out again.
//
// The followed racer is the Player on the camera's follow target or on the
// nearest parent that has one. A rig that aims its camera only when the
// race starts finds it then, when the camera is switched on.
#include <vector>

#include "engine/camera/TargetGroup.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"

class Player;

class CameraSpeedLines : public engine::Component {
 public:
  // Adds a member unless the group already frames that transform.
  void AddTarget(engine::Transform* transform, float weight, float radius);
  // Takes every member for that transform out of the group and of the saved list.
  void RemoveTarget(engine::Transform* transform);

  Player* FollowingPlayer() const;
  const std::vector<engine::TargetGroupMember>& SavedTargets() const { return savedTargets; }
  engine::ParticleSystem* SpeedLines() const { return m_particleSystem.Get(); }

  void OnCreate() override;
  void OnEnable() override;

 private:
  void FindFollowedRacer();
  void Boosted(Player* racer);

  engine::Ref<engine::VirtualCamera> m_myCamera;
  engine::Ref<Player> m_followingPlayer;
  engine::Ref<engine::ParticleSystem> m_particleSystem;
  engine::Ref<engine::TargetGroup> m_targetGroup;
  std::vector<engine::TargetGroupMember> savedTargets;  // added through here, in order
  bool subscribed = false;
};
