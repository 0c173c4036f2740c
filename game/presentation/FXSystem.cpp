/*
 * Event bus messages about boosts, obstacles and collisions become effect copies and feedback
 * here. OnCreate registers two handlers per message type: an unfiltered one that hands a template
 * and the message's target to SpawnAt, and one filtered by IsHumanPlayer that plays a feedback
 * sequence. The handlers read the component's fields when a message arrives, so nothing is
 * captured at subscription except the component itself.
 */
#include "game/presentation/FXSystem.h"

#include "engine/core/Application.h"
#include "engine/feedback/FeedbackSystem.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/FXSpawner.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/PlayerHit.h"
#include "game/track/Booster.h"
#include "game/track/Obstacle.h"
#include "game/track/ObstacleHit.h"
#include "game/track/PlayerBoosted.h"

RACER_REGISTER_COMPONENT(FXSystem);

namespace {

// At the target, when there is a template and a target to stand on.
void SpawnAt(const std::shared_ptr<const engine::ObjectTemplate>& fx, const engine::Component* target) {
  if (fx && target) Orbek::FXSpawner::SpawnFX(fx, *target, FXSystem::effectLifetime);
}

}  // namespace

bool FXSystem::IsHumanPlayer(const Player* player) {
  return player && player->GetComponent<PlayerController>() != nullptr;
}

void FXSystem::OnCreate() {
  // Outside play mode no handler is registered, so messages sent there spawn and play nothing.
  if (!engine::Application::IsPlaying()) return;
  // The generic parameter lets one filter serve all three message types, as each carries a
  // `player` reference. A reference that yields null counts as not human, because IsHumanPlayer
  // checks for null first.
  auto human = [](auto& m) { return IsHumanPlayer(m.player.Get()); };
  EventBus::Subscribe<PlayerBoosted>(this, [this](PlayerBoosted& m) { SpawnAt(boostFX, m.booster.Get()); });
  EventBus::Subscribe<PlayerBoosted>(
      this, [this](PlayerBoosted&) { engine::FeedbackSystem::Play(boostFeedback); }, human);
  EventBus::Subscribe<ObstacleHit>(this, [this](ObstacleHit& m) { SpawnAt(obstacleFX, m.obstacle.Get()); });
  EventBus::Subscribe<ObstacleHit>(
      this, [this](ObstacleHit&) { engine::FeedbackSystem::Play(obstacleFeedback); }, human);
  EventBus::Subscribe<PlayerHit>(this, [this](PlayerHit& m) { SpawnAt(crashFX, m.other.Get()); });
  EventBus::Subscribe<PlayerHit>(this, [this](PlayerHit&) { engine::FeedbackSystem::Play(crashFeedback); }, human);
}

void FXSystem::Describe(engine::TypeBuilder<FXSystem>& t) {
  t.Field("boostFeedback", &FXSystem::boostFeedback)
      .Field("obstacleFeedback", &FXSystem::obstacleFeedback)
      .Field("crashFeedback", &FXSystem::crashFeedback)
      .Field("boostFX", &FXSystem::boostFX)
      .Field("obstacleFX", &FXSystem::obstacleFX)
      .Field("crashFX", &FXSystem::crashFX);
}
