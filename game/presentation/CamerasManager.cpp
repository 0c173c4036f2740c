#include "game/presentation/CamerasManager.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/Player.h"
#include "game/race/Vehicle.h"
#include "game/track/PlayerBoosted.h"
#include "game/track/Turn.h"

namespace {

// The frame's scaled time, also when asked from inside a physics step (where
// the engine's delta is the step length): boosts arrive from trigger contacts.
float ScaledFrameTime() {
  const engine::TimeState& t = engine::Engine::Current().time();
  return t.inPhysicsStep ? t.unscaledDeltaTime * t.timeScale : t.deltaTime;
}

// The follow target: the vehicle's Turn behaviour, on its own object or
// below, which turns with the racer's heading.
engine::Transform* TurnOf(Vehicle& vehicle) {
  Turn* turn = vehicle.GetComponentInChildren<Turn>();
  return turn ? &turn->transform() : nullptr;
}

}  // namespace

void CamerasManager::OnCreate() {
  _brain = engine::FindObjectOfType<engine::CameraBrain>();
  if (engine::CameraBrain* brain = _brain.Get()) brain->customBlends = _blendy;
  m_anim = GetComponent<engine::Animator>();
  engine::Ref<CamerasManager> self(this);
  if (Player* player = _player.Get())
    player->OnSwitched.Add([self](Vehicle* vehicle) {
      if (CamerasManager* manager = self.Get()) manager->SwitchingVehicles(vehicle);
    });
}

void CamerasManager::OnEnable() {
  // Once: a second subscription would lengthen every zoom twice over. The
  // subscriptions outlive a disable, so the handlers themselves look: a
  // director switched off leaves the cameras to whoever switched it off.
  if (!subscribed) {
    subscribed = true;
    EventBus::Subscribe<::LevelStarted>(this, [this](::LevelStarted&) {
      if (IsActiveAndEnabled()) LevelStarted();
    });
    EventBus::Subscribe<::LevelEnded>(this, [this](::LevelEnded&) {
      if (IsActiveAndEnabled()) LevelEnded();
    });
    EventBus::Subscribe<PlayerBoosted>(this, [this](PlayerBoosted&) {
      if (IsActiveAndEnabled()) EffectsOnTheCamera();
    });
  }
  SetLive(true, false, false);
  engine::VirtualCamera* endCamera = _endLevelCamera.Get();
  Player* player = _player.Get();
  if (endCamera && player) endCamera->transform().SetParent(&player->transform(), true);
}

void CamerasManager::OnDisable() {
  if (m_zoomed && !gameObject().ActiveInHierarchy()) {
    // Switched off with its object: the zoom routine was stopped with it and
    // would never play the zoom-out, leaving every later boost to lengthen
    // a zoom that never ends.
    m_zoomed = false;
    if (engine::Animator* anim = m_anim.Get()) anim->Play(m_zoomOutAnimation);
  }
  engine::VirtualCamera* endCamera = _endLevelCamera.Get();
  if (!endCamera) return;
  // While the level is torn down either side may be on its way out; moving
  // the camera into or out of a dying subtree would strand it.
  if (gameObject().IsDestroyPending() || endCamera->gameObject().IsDestroyPending()) return;
  endCamera->transform().SetParent(&transform(), true);
}

void CamerasManager::TargetGameView() {
  engine::VirtualCamera* camera = _gameViewCamera.Get();
  Player* player = _player.Get();
  Vehicle* vehicle = player ? player->CurrentVehicle() : nullptr;
  if (!camera || !vehicle) return;
  camera->lookAt = &vehicle->transform();
  engine::Transform* turn = TurnOf(*vehicle);
  if (!turn && !warnedNoTurn) {
    // Content from before the motion behaviours: follow the vehicle itself.
    engine::Log::Warningf("Vehicle '{}' has no Turn; the race camera follows the vehicle itself",
                          vehicle->gameObject().Path());
    warnedNoTurn = true;
  }
  camera->follow = turn ? turn : &vehicle->transform();
}

void CamerasManager::SwitchingVehicles(Vehicle*) {
  // The player's CurrentVehicle is already the new one; the argument adds nothing.
  engine::VirtualCamera* camera = _gameViewCamera.Get();
  if (camera && camera->Enabled()) TargetGameView();
}

void CamerasManager::LevelStarted() {
  TargetGameView();
  SetLive(false, true, false);
}

void CamerasManager::LevelEnded() { SetLive(false, false, true); }

void CamerasManager::SetLive(bool startingView, bool gameView, bool endLevelView) {
  if (engine::VirtualCamera* c = _startingViewCamera.Get()) c->gameObject().SetActive(startingView);
  if (engine::VirtualCamera* c = _gameViewCamera.Get()) c->gameObject().SetActive(gameView);
  if (engine::VirtualCamera* c = _endLevelCamera.Get()) c->gameObject().SetActive(endLevelView);
}

void CamerasManager::EffectsOnTheCamera() {
  if (m_zoomed) {
    m_zoomingFor += zoomLength;
    return;
  }
  m_zoomingFor = zoomLength;
  if (engine::Animator* anim = m_anim.Get()) anim->Play(m_zoomInAnimation);
  StartRoutine(ZoomCameraOut());
}

engine::Sequence CamerasManager::ZoomCameraOut() {
  float counter = 0.0f;
  m_zoomed = true;
  // A routine started inside a physics step resumes in that same frame; each
  // frame's time is counted once.
  long long counted = -1;
  while (counter < m_zoomingFor) {
    if (engine::Time::FrameCount() != counted) {
      counted = engine::Time::FrameCount();
      counter += ScaledFrameTime();
    }
    co_yield engine::NextFrame;
  }
  if (engine::Animator* anim = m_anim.Get()) anim->Play(m_zoomOutAnimation);
  m_zoomed = false;
}

void CamerasManager::Describe(engine::TypeBuilder<CamerasManager>& t) {
  t.Field("_startingViewCamera", &CamerasManager::_startingViewCamera)
      .Field("_gameViewCamera", &CamerasManager::_gameViewCamera)
      .Field("_endLevelCamera", &CamerasManager::_endLevelCamera)
      .Field("_blendy", &CamerasManager::_blendy)
      .Field("_player", &CamerasManager::_player)
      .Field("m_zoomInAnimation", &CamerasManager::m_zoomInAnimation)
      .Field("m_zoomOutAnimation", &CamerasManager::m_zoomOutAnimation);
}

RACER_REGISTER_COMPONENT(CamerasManager);
