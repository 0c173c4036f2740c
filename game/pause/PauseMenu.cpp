#include "game/pause/PauseMenu.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/pause/Garage.h"
#include "game/pause/SettingsWindow.h"
#include "game/services/AdMediationManager.h"
#include "game/services/EventManager.h"

RACER_REGISTER_COMPONENT(PauseMenu);

void PauseMenu::Describe(engine::TypeBuilder<PauseMenu>& t) {
  t.Field("pauseButton", &PauseMenu::pauseButton)
      .Field("pauseScreen", &PauseMenu::pauseScreen)
      .Field("settingsWindow", &PauseMenu::settingsWindow)
      .Field("garageWindow", &PauseMenu::garageWindow)
      .Field("pauseWhenUnfocused", &PauseMenu::pauseWhenUnfocused)
      .Method("Pause", &PauseMenu::Pause)
      .Method("Resume", &PauseMenu::Resume)
      .Method("OpenSettings", &PauseMenu::OpenSettings)
      .Method("CloseSettings", &PauseMenu::CloseSettings)
      .Method("OpenGarage", &PauseMenu::OpenGarage)
      .Method("CloseGarage", &PauseMenu::CloseGarage)
      .Method("Back", &PauseMenu::Back);
}

void PauseMenu::Show(engine::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

void PauseMenu::OnCreate() {
  Show(pauseScreen.Get(), false);
  if (SettingsWindow* w = settingsWindow.Get()) Show(&w->gameObject(), false);
  if (Garage* g = garageWindow.Get()) g->Close();
  EventBus::Subscribe<LevelEnded>(this, [this](LevelEnded&) {
    levelEnded_ = true;
    Show(pauseButton.Get(), false);
  });
  platform_ = engine::Engine::Current().FindSubsystem<engine::Platform>();
  if (platform_) {
    focusToken_ = platform_->focusChanged.Add([this](bool focused) {
      if (!focused && pauseWhenUnfocused) Pause();
    });
    backgroundToken_ = platform_->backgroundChanged.Add([this](bool background) {
      if (background && pauseWhenUnfocused) Pause();
    });
  }
}

void PauseMenu::OnDestroy() {
  if (platform_) {
    platform_->focusChanged.Remove(focusToken_);
    platform_->backgroundChanged.Remove(backgroundToken_);
  }
  // The scene goes (a reload): its pause must not outlive it, nor what the
  // pause told others (the banner would stay hidden for the rest of the run).
  if (!IsPaused()) return;
  engine::Audio::SetPaused(false);
  if (engine::Engine::Current().IsShuttingDown()) return;
  if (state_ == State::Settings) EventManager::TriggerEvent("Settings Window Closed");
  EventManager::TriggerEvent("Resume Game");
}

void PauseMenu::OnFrame() {
  if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
    if (!AdMediationManager::OnBackPressed()) Back();
}

void PauseMenu::Pause() {
  if (state_ != State::Running) return;
  // An advert covers the whole screen: a pause screen beneath it would not
  // be seen, and the advert's end leads on to the next level anyway.
  if (AdMediationManager::IsShowingAd()) return;
  state_ = State::Paused;
  resumeTimeScale_ = engine::Time::TimeScale();
  engine::Time::SetTimeScale(0.0f);
  engine::Audio::SetPaused(true);
  Show(pauseButton.Get(), false);
  Show(pauseScreen.Get(), true);
  EventManager::TriggerEvent("Pause Game");
}

void PauseMenu::Resume() {
  if (state_ == State::Running) return;
  if (state_ == State::Settings) CloseSettingsWindow();
  if (state_ == State::Garage) CloseGarage();
  state_ = State::Running;
  Show(pauseScreen.Get(), false);
  Show(pauseButton.Get(), !levelEnded_);
  engine::Time::SetTimeScale(resumeTimeScale_);
  engine::Audio::SetPaused(false);
  EventManager::TriggerEvent("Resume Game");
}

void PauseMenu::OpenSettings() {
  if (state_ == State::Running) Pause();
  if (state_ != State::Paused) return;
  state_ = State::Settings;
  if (SettingsWindow* w = settingsWindow.Get()) w->Open();
  EventManager::TriggerEvent("Settings Window Opened");
}

void PauseMenu::CloseSettingsWindow() {
  state_ = State::Paused;
  if (SettingsWindow* w = settingsWindow.Get()) w->Close();
  EventManager::TriggerEvent("Settings Window Closed");
}

void PauseMenu::CloseSettings() {
  if (state_ != State::Settings) return;
  CloseSettingsWindow();
  // The ad manager brings its banner back when the settings window closes,
  // but the pause screen is still up: it says so again to keep it hidden.
  EventManager::TriggerEvent("Pause Game");
}

void PauseMenu::OpenGarage() {
  if (state_ == State::Running) Pause();
  if (state_ != State::Paused) return;
  state_ = State::Garage;
  if (Garage* g = garageWindow.Get()) g->Open();
}

void PauseMenu::CloseGarage() {
  if (state_ != State::Garage) return;
  state_ = State::Paused;
  if (Garage* g = garageWindow.Get()) g->Close();
}

void PauseMenu::Back() {
  switch (state_) {
    case State::Running: Pause(); break;
    case State::Paused: Resume(); break;
    case State::Settings: CloseSettings(); break;
    case State::Garage: CloseGarage(); break;
  }
}
