/*
 * Ties one virtual camera to the racer it follows: boost messages are filtered down to that racer,
 * and a list of framed transforms is kept in step with the target group. OnCreate finds the parts
 * that the later calls use. The racer is looked up again on enabling and on each boost for as long
 * as none is found.
 */
#include "game/presentation/CameraSpeedLines.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/race/Player.h"
#include "game/track/PlayerBoosted.h"

RACER_REGISTER_COMPONENT(CameraSpeedLines);

void CameraSpeedLines::OnCreate() {
  m_myCamera = GetComponent<engine::VirtualCamera>();
  FindFollowedRacer();
  m_particleSystem = GetComponentInChildren<engine::ParticleSystem>();
  m_targetGroup = GetComponentInChildren<engine::TargetGroup>();
  // The group starts as empty as savedTargets, which AddTarget later copies over it whole.
  if (engine::TargetGroup* group = m_targetGroup.Get()) group->members.clear();
}

void CameraSpeedLines::FindFollowedRacer() {
  engine::VirtualCamera* camera = m_myCamera.Get();
  engine::Transform* follow = camera ? camera->follow.Get() : nullptr;
  m_followingPlayer = follow ? follow->GetComponentInParent<Player>(true) : nullptr;
}

Player* CameraSpeedLines::FollowingPlayer() const { return m_followingPlayer.Get(); }

void CameraSpeedLines::OnEnable() {
  if (!engine::Application::IsPlaying()) return;
  // Once: enabling again must not ask the lines to play twice per boost.
  if (!subscribed) {
    subscribed = true;
    EventBus::Subscribe<PlayerBoosted>(this, [this](PlayerBoosted& m) { Boosted(m.player.Get()); });
  }
  if (!m_followingPlayer) FindFollowedRacer();
  // Enabling again adds no second entry, as AddTarget skips a transform already framed.
  if (Player* racer = m_followingPlayer.Get()) AddTarget(&racer->transform(), 2.0f, 2.0f);
}

void CameraSpeedLines::Boosted(Player* racer) {
  if (!m_followingPlayer) FindFollowedRacer();
  engine::ParticleSystem* lines = m_particleSystem.Get();
  // The null test on racer matters: with no followed racer either, null would equal null and the
  // lines would play.
  if (lines && racer && racer == m_followingPlayer.Get()) lines->Play();
}

void CameraSpeedLines::AddTarget(engine::Transform* target, float weight, float radius) {
  if (!target) return;
  engine::TargetGroup* group = m_targetGroup.Get();
  const auto& framed = group ? group->members : savedTargets;
  // The first entry wins: adding a framed transform again changes neither its weight nor its
  // radius.
  if (std::any_of(framed.begin(), framed.end(), [&](const engine::TargetGroupMember& m) { return m.target == target; }))
    return;
  savedTargets.push_back({target, weight, radius});
  if (group) group->members = savedTargets;
}

void CameraSpeedLines::RemoveTarget(engine::Transform* target) {
  auto other = [&](const engine::TargetGroupMember& m) { return m.target.Get() == target; };
  if (engine::TargetGroup* group = m_targetGroup.Get()) std::erase_if(group->members, other);
  // Both lists must lose the entry. With racer and piece saved, erasing the piece from the group
  // alone would leave one member, and the next AddTarget would copy three back.
  std::erase_if(savedTargets, other);
}
