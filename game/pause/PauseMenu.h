#pragma once
// Pausing, as a phone game does it. The pause button, Escape or the Back key,
// and the window losing focus or going to the background pause the game:
// time stops (time scale 0), every game sound holds where it is, and the
// pause screen shows Resume, Settings and the Garage. Coming back does not
// resume by itself; the player does.
//
//   Running --Pause--> Paused --OpenSettings--> Settings
//      ^                 |  ^                      |
//      +-----Resume------+  +----CloseSettings-----+
//                        |  ^
//                        |  +------CloseGarage-----+
//                        +------OpenGarage----> Garage
//
// Escape and Back step back one state (Running pauses). Each change triggers
// its name on the event manager, where the ad manager hides its banner:
// "Pause Game", "Resume Game", "Settings Window Opened", "Settings Window
// Closed" (closing the settings back to the pause screen says "Pause Game"
// again: the banner stays hidden while paused). The garage is part of the
// pause screen as far as the banner goes: it says nothing. Resuming restores the time
// scale found when pausing.
//
// The pause button hides while paused and once the level ends (the screens after a race have
// their own buttons); Escape and Back pause there too. While an advert is up
// nothing pauses: Escape and Back go to the advert (closing it once its close
// button shows), and losing focus leaves the advert to hold itself. The menu
// lives in the main scene and so ends with every reload; it never leaves the
// sound paused or the banner hidden behind it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class Garage;
class SettingsWindow;
namespace engine {
class Platform;
}

class PauseMenu : public engine::Component {
 public:
  enum class State { Running, Paused, Settings, Garage };

  engine::Ref<engine::GameObject> pauseButton;  // optional: shown while running a level
  engine::Ref<engine::GameObject> pauseScreen;  // shown while paused and under the settings
  engine::Ref<SettingsWindow> settingsWindow;   // optional
  engine::Ref<Garage> garageWindow;             // optional
  bool pauseWhenUnfocused = true;

  void Pause();
  void Resume();
  void OpenSettings();
  void CloseSettings();
  void OpenGarage();
  void CloseGarage();
  // Escape and Back: one state back.
  void Back();

  State CurrentState() const { return state_; }
  bool IsPaused() const { return state_ != State::Running; }

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

  static void Describe(engine::TypeBuilder<PauseMenu>& t);

 private:
  void Show(engine::GameObject* o, bool shown);
  void CloseSettingsWindow();
  float resumeTimeScale_ = 1.0f;
  State state_ = State::Running;
  bool levelEnded_ = false;
  engine::Platform* platform_ = nullptr;  // the platform lives as long as the engine, longer than any scene
  engine::ListenerToken focusToken_ = 0, backgroundToken_ = 0;
};
