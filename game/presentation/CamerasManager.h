#pragma once
// Decides which of the level's three virtual cameras is live, and gives the
// race camera a short zoom punch whenever any racer (AI racers included) hits
// a booster.
//
//   Waiting   when enabled      starting view on, game view off, end view off
//   Racing    LevelStarted      the game view, aimed at the human racer's vehicle
//   Finished  LevelEnded        the end-level view, which has ridden along as
//                               a child of the human racer since the start
//
// Only the cameras' objects are switched on and off; the camera brain (the
// first one in the loaded scenes, given `_blendy` as its custom blends) does
// the blending. The game view looks at the current vehicle and follows its
// Turn behaviour (the vehicle's own transform when it has none, with one
// warning), and is
// re-aimed on every vehicle switch while its component is enabled, even
// before the race, when its object is still off.
//
// Zoom punch: the first boost plays "CameraZoomIn" on the Animator of this
// object and starts a zoom of 2 seconds of scaled time; every boost during
// the zoom adds 2 seconds to its end; when the summed frame times reach the
// length, "CameraZoomOut" is played. With the time scale at 0 the zoom lasts.
//
// A director that is switched off (component or object) reacts to none of
// the three messages; one switched off with its object mid-zoom plays the
// zoom-out then, as its routine stops there.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"

class Player;
class Vehicle;

class CamerasManager : public engine::Component {
 public:
  static constexpr float zoomLength = 2.0f;  // seconds of scaled time added per boost

  float ZoomingFor() const { return m_zoomingFor; }
  bool Zoomed() const { return m_zoomed; }
  engine::CameraBrain* Brain() const { return _brain.Get(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(engine::TypeBuilder<CamerasManager>& t);

 private:
  void SwitchingVehicles(Vehicle* vehicle);
  void LevelStarted();
  void LevelEnded();
  void EffectsOnTheCamera();
  engine::Sequence ZoomCameraOut();
  void TargetGameView();
  void SetLive(bool startingView, bool gameView, bool endLevelView);

  engine::Ref<engine::CameraBrain> _brain;
  engine::Ref<engine::VirtualCamera> _startingViewCamera;
  engine::Ref<engine::VirtualCamera> _gameViewCamera;
  engine::Ref<engine::VirtualCamera> _endLevelCamera;
  std::shared_ptr<const engine::CameraBlendSettings> _blendy;
  engine::Ref<Player> _player;
  std::string m_zoomInAnimation = "CameraZoomIn";
  std::string m_zoomOutAnimation = "CameraZoomOut";
  float m_zoomingFor = 0.0f;  // seconds of scaled frame time, from the zoom's start
  bool m_zoomed = false;      // a zoom routine runs
  engine::Ref<engine::Animator> m_anim;
  bool subscribed = false;
  bool warnedNoTurn = false;  // the follow fallback is logged once per level
};
