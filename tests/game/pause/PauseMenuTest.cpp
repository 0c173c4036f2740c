#include "game/pause/PauseMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/pause/Garage.h"
#include "game/pause/SettingsWindow.h"
#include "game/services/EventManager.h"
#include "game/settings/Settings.h"
#include "sdk/ads/AdService.h"

namespace {

using State = PauseMenu::State;

// A main scene with the event manager, a pause menu and its settings
// window; what the event manager hears under the four names is kept.
class PauseMenuTest : public ::testing::Test {
 protected:
  PauseMenuTest() {
    sdk::ads::AdService::ResetForTests();
    Settings::Forget();
    engine::Input::Reset();
    eng.SetFixedFrameTime(0.02f);
    platform = &eng.Subsystem<engine::Platform>();  // no window: its events are played by the test
    eng.RegisterScene("Main", [this](engine::Scene) {
      eng.CreateObject("Event Manager")->AddComponent<EventManager>();
      auto* root = eng.CreateObject("Pause Menu");
      button = eng.CreateObject("Pause Button", &root->transform());
      screen = eng.CreateObject("Pause Screen", &root->transform());
      auto* window = eng.CreateObject("Settings Window", &root->transform());
      settings = window->AddComponent<SettingsWindow>();
      sound = eng.CreateObject("Sound", &window->transform())->AddComponent<engine::UiSlider>();
      music = eng.CreateObject("Music", &window->transform())->AddComponent<engine::UiSlider>();
      haptics = eng.CreateObject("Haptics", &window->transform())->AddComponent<engine::UiToggle>();
      settings->soundSlider = sound;
      settings->musicSlider = music;
      settings->hapticsToggle = haptics;
      graphics = eng.CreateObject("Graphics", &window->transform())->AddComponent<engine::UiButton>();
      graphicsLabel = eng.CreateObject("Choice", &graphics->transform())->AddComponent<engine::UiLabel>();
      settings->graphicsButton = graphics;
      settings->graphicsLabel = graphicsLabel;
      menu = root->AddComponent<PauseMenu>();
      menu->pauseButton = button;
      menu->pauseScreen = screen;
      menu->settingsWindow = settings;
      garage = root->AddComponent<Garage>();
      garage->window = eng.CreateObject("Garage Window", &root->transform());
      menu->garageWindow = garage;
    });
    eng.LoadScene("Main");
    eng.Frame();
    for (const char* name : {"Pause Game", "Resume Game", "Settings Window Opened", "Settings Window Closed"})
      EventManager::StartListening(name, EventListener<>({name}, [this, name] {
        heard.push_back(name);
        // As the ad manager takes them: the first two hide its banner, the others show it.
        const std::string n = name;
        bannerHidden = n == "Pause Game" || n == "Settings Window Opened";
      }));
  }
  ~PauseMenuTest() override {
    sdk::ads::AdService::ResetForTests();
    engine::Input::Reset();
    Settings::Forget();
  }

  void Press(engine::Key key) {
    engine::Input::SetKey(key, true);
    eng.Frame();
    engine::Input::SetKey(key, false);
  }
  bool AudioPaused() { return eng.Subsystem<engine::AudioSystem>().Paused(); }

  engine::TemporaryDataDirectory data;
  engine::Engine eng;
  engine::Platform* platform = nullptr;
  PauseMenu* menu = nullptr;
  SettingsWindow* settings = nullptr;
  Garage* garage = nullptr;
  engine::UiSlider* sound = nullptr;
  engine::UiSlider* music = nullptr;
  engine::UiToggle* haptics = nullptr;
  engine::UiButton* graphics = nullptr;
  engine::UiLabel* graphicsLabel = nullptr;
  engine::GameObject* button = nullptr;
  engine::GameObject* screen = nullptr;
  std::vector<std::string> heard;
  bool bannerHidden = false;
};

// Losing focus pauses: no game time passes, the sound holds, the pause
// screen shows. Focus coming back leaves it paused; Resume brings back the
// time scale there was.
TEST_F(PauseMenuTest, FocusLossPausesUntilThePlayerResumes) {
  EXPECT_FALSE(screen->ActiveSelf());
  engine::Time::SetTimeScale(0.5f);
  platform->SetFocus(false);
  EXPECT_EQ(menu->CurrentState(), State::Paused);
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  EXPECT_TRUE(AudioPaused());
  EXPECT_TRUE(screen->ActiveSelf());
  EXPECT_FALSE(button->ActiveSelf());
  const double gameTime = eng.time().time;
  eng.RunFrames(10);
  EXPECT_EQ(eng.time().time, gameTime);
  platform->SetFocus(true);
  EXPECT_EQ(menu->CurrentState(), State::Paused);
  menu->Resume();
  EXPECT_EQ(menu->CurrentState(), State::Running);
  EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
  EXPECT_FALSE(AudioPaused());
  EXPECT_FALSE(screen->ActiveSelf());
  EXPECT_TRUE(button->ActiveSelf());
  platform->SetBackground(true);
  EXPECT_TRUE(menu->IsPaused());
  menu->Resume();
  EXPECT_EQ(heard, (std::vector<std::string>{"Pause Game", "Resume Game", "Pause Game", "Resume Game"}));
}

// Once the race has ended there is nothing to pause: the button goes, and a
// pause and resume on the win screen (the window lost focus) must not bring
// it back.
TEST_F(PauseMenuTest, ThePauseButtonStaysAwayOnceTheRaceHasEnded) {
  ASSERT_TRUE(button->ActiveSelf());
  EventBus::Send(std::make_shared<LevelEnded>("Track01", 0, 0, 0));
  EXPECT_FALSE(button->ActiveSelf());
  platform->SetFocus(false);
  ASSERT_TRUE(menu->IsPaused());
  platform->SetFocus(true);
  menu->Resume();
  EXPECT_FALSE(menu->IsPaused());
  EXPECT_FALSE(button->ActiveSelf()) << "back after a resume on the win screen";
  menu->OpenSettings();
  menu->Back();
  menu->Back();
  EXPECT_FALSE(button->ActiveSelf()) << "back after the settings";
}

// Every way in and out, and the names the event manager hears; asking for
// the state already in force changes nothing and says nothing. The banner
// is hidden whenever the game is paused, also back from the settings.
TEST_F(PauseMenuTest, TheStatesAndTheirNames) {
  using V = std::vector<std::string>;
  struct Step {
    const char* what;
    State after;
    V names;
  } steps[] = {
      {"Escape", State::Paused, {"Pause Game"}},
      {"Pause", State::Paused, {}},
      {"OpenSettings", State::Settings, {"Settings Window Opened"}},
      {"Back", State::Paused, {"Settings Window Closed", "Pause Game"}},
      {"OpenSettings", State::Settings, {"Settings Window Opened"}},
      {"CloseSettings", State::Paused, {"Settings Window Closed", "Pause Game"}},
      {"Back", State::Running, {"Resume Game"}},
      {"Resume", State::Running, {}},
      {"CloseSettings", State::Running, {}},
      {"OpenSettings", State::Settings, {"Pause Game", "Settings Window Opened"}},
      {"Resume", State::Running, {"Settings Window Closed", "Resume Game"}},
      // The garage belongs to the pause screen: it says nothing of its own.
      {"OpenGarage", State::Garage, {"Pause Game"}},
      {"OpenSettings", State::Garage, {}},
      {"Back", State::Paused, {}},
      {"OpenGarage", State::Garage, {}},
      {"CloseGarage", State::Paused, {}},
      {"CloseGarage", State::Paused, {}},
      {"OpenGarage", State::Garage, {}},
      {"Resume", State::Running, {"Resume Game"}},
      {"Back key", State::Paused, {"Pause Game"}},
      {"Escape", State::Running, {"Resume Game"}},
  };
  for (const Step& s : steps) {
    heard.clear();
    const std::string w = s.what;
    if (w == "Escape") Press(engine::Key::Escape);
    else if (w == "Back key") Press(engine::Key::Back);
    else if (w == "Pause") menu->Pause();
    else if (w == "Resume") menu->Resume();
    else if (w == "OpenSettings") menu->OpenSettings();
    else if (w == "CloseSettings") menu->CloseSettings();
    else if (w == "OpenGarage") menu->OpenGarage();
    else if (w == "CloseGarage") menu->CloseGarage();
    else if (w == "Back") menu->Back();
    EXPECT_EQ(menu->CurrentState(), s.after) << w;
    EXPECT_EQ(heard, s.names) << w;
    EXPECT_EQ(bannerHidden, s.after != State::Running) << w;
    EXPECT_EQ(settings->IsOpen(), s.after == State::Settings) << w;
    EXPECT_EQ(garage->IsOpen(), s.after == State::Garage) << w;
    EXPECT_EQ(engine::Time::TimeScale(), s.after == State::Running ? 1.0f : 0.0f) << w;
  }
}

TEST_F(PauseMenuTest, AReloadWhilePausedLeavesNoSoundPaused) {
  menu->Pause();
  ASSERT_TRUE(AudioPaused());
  heard.clear();
  eng.LoadScene("Main");
  eng.Frame();
  EXPECT_FALSE(AudioPaused());
  // What the pause told others ends with it: the banner comes back.
  EXPECT_EQ(heard, (std::vector<std::string>{"Resume Game"}));
  // The old menu no longer listens to the platform.
  platform->SetFocus(false);
  auto* fresh = eng.FindObjectOfType<PauseMenu>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->IsPaused());
}

// A full-screen advert lies over everything: nothing pauses beneath it,
// where the pause screen could not be seen. Back and Escape go to the advert
// as a phone's Back does, doing nothing during its countdown and closing it
// once its close button shows; then they pause the game again.
TEST_F(PauseMenuTest, NothingPausesUnderAnAdvertAndBackClosesItOnceItMay) {
  using sdk::ads::AdService;
  AdService::SetWindowed(true);
  AdService::Config().racesBetween = 1;
  AdService::Init();
  eng.RunFrames(50);
  AdService::LoadInterstitial();
  eng.RunFrames(50);
  ASSERT_TRUE(AdService::IsInterstitialReady());
  AdService::ShowInterstitial();
  eng.Frame();
  ASSERT_TRUE(AdService::IsShowingAd());
  heard.clear();
  Press(engine::Key::Escape);
  Press(engine::Key::Back);
  platform->SetFocus(false);
  platform->SetBackground(true);
  menu->Pause();
  EXPECT_EQ(menu->CurrentState(), State::Running);
  EXPECT_FALSE(screen->ActiveSelf());
  EXPECT_TRUE(AdService::IsShowingAd()) << "Back does nothing during the countdown";
  platform->SetBackground(false);
  platform->SetFocus(true);
  eng.RunFrames(6 * 50);
  ASSERT_TRUE(AdService::CanCloseAd());
  Press(engine::Key::Escape);
  EXPECT_FALSE(AdService::IsShowingAd()) << "Back closes the advert once it may be closed";
  EXPECT_EQ(menu->CurrentState(), State::Running);
  EXPECT_TRUE(heard.empty());
  Press(engine::Key::Escape);
  EXPECT_EQ(menu->CurrentState(), State::Paused);
  EXPECT_TRUE(screen->ActiveSelf());
}

// The settings window shows the settings in use, applies a change at once
// and keeps it when it closes.
TEST_F(PauseMenuTest, SettingsChangeAtOnceAndAreKeptOnClose) {
  auto& audio = eng.Subsystem<engine::AudioSystem>();
  menu->OpenSettings();
  EXPECT_FLOAT_EQ(sound->Value(), SettingsValues{}.soundVolume);
  EXPECT_TRUE(haptics->IsOn());
  sound->SetValue(0.25f);
  music->SetValue(0.0f);
  haptics->SetIsOn(false);
  EXPECT_FLOAT_EQ(audio.SoundVolume(), 0.25f);
  EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.0f);
  EXPECT_FALSE(engine::Haptics::Enabled());
  EXPECT_FALSE(engine::FileAccess::Exists(Settings::FilePath()));
  menu->CloseSettings();
  ASSERT_TRUE(engine::FileAccess::Exists(Settings::FilePath()));
  Settings::Forget();
  EXPECT_EQ(Settings::Current(), (SettingsValues{0.25f, 0.0f, false}));
  engine::Haptics::SetEnabled(true);
}

// The graphics button steps through the three choices, its label naming the
// one chosen; the last one is kept when the window closes.
TEST_F(PauseMenuTest, GraphicsStepThroughAutoSharpAndFast) {
  menu->OpenSettings();
  EXPECT_EQ(graphicsLabel->Text(), "Auto");
  for (const char* next : {"Sharp", "Fast", "Auto", "Sharp", "Fast"}) {
    graphics->Click();
    EXPECT_EQ(graphicsLabel->Text(), next);
  }
  menu->CloseSettings();
  Settings::Forget();
  EXPECT_EQ(Settings::Current().graphics, Graphics::Fast);
  menu->OpenSettings();
  EXPECT_EQ(graphicsLabel->Text(), "Fast");
}

}  // namespace
