#include "game/pause/SettingsWindow.h"

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Haptics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"

RACER_REGISTER_COMPONENT(SettingsWindow);

void SettingsWindow::Describe(engine::TypeBuilder<SettingsWindow>& t) {
  t.Field("soundSlider", &SettingsWindow::soundSlider)
      .Field("musicSlider", &SettingsWindow::musicSlider)
      .Field("hapticsToggle", &SettingsWindow::hapticsToggle)
      .Field("graphicsButton", &SettingsWindow::graphicsButton)
      .Field("graphicsLabel", &SettingsWindow::graphicsLabel)
      .Field("ghostToggle", &SettingsWindow::ghostToggle)
      .Method("Open", &SettingsWindow::Open)
      .Method("Close", &SettingsWindow::Close);
}

void SettingsWindow::OnCreate() {
  if (engine::UiSlider* s = soundSlider.Get())
    s->onValueChanged.AddListener([this](float v) {
      values_.soundVolume = v;
      engine::Audio::SetSoundVolume(v);
      // Heard while the game is paused: how loud the game's sounds now are.
      engine::Audio::PlayInterface("click");
    });
  if (engine::UiSlider* s = musicSlider.Get())
    s->onValueChanged.AddListener([this](float v) {
      values_.musicVolume = v;
      engine::Audio::SetMusicVolume(v);
    });
  if (engine::UiToggle* t = hapticsToggle.Get())
    t->onValueChanged.AddListener([this](bool on) {
      values_.haptics = on;
      engine::Haptics::SetEnabled(on);
      if (on) engine::Haptics::Rumble(0.5f, 0.12f);
    });
  if (engine::UiToggle* t = ghostToggle.Get()) t->onValueChanged.AddListener([this](bool on) { values_.ghost = on; });
  if (engine::UiButton* b = graphicsButton.Get())
    b->onClick.AddListener([this] {
      values_.graphics = values_.graphics == Graphics::Auto    ? Graphics::Sharp
                         : values_.graphics == Graphics::Sharp ? Graphics::Fast
                                                               : Graphics::Auto;
      ShowGraphics();
      // Seen at once on the scene behind the window.
      if (engine::RenderSystem* rs = engine::RenderSystem::Current()) rs->SetRenderScale(Settings::RenderScaleFor(values_.graphics));
      engine::Audio::PlayInterface("click");
    });
}

void SettingsWindow::ShowGraphics() {
  if (engine::UiLabel* l = graphicsLabel.Get()) l->SetText(Settings::GraphicsLabel(values_.graphics));
}

bool SettingsWindow::IsOpen() const { return gameObject().ActiveSelf(); }

void SettingsWindow::Open() {
  values_ = Settings::Current();
  if (engine::UiSlider* s = soundSlider.Get()) s->SetValueWithoutNotify(values_.soundVolume);
  if (engine::UiSlider* s = musicSlider.Get()) s->SetValueWithoutNotify(values_.musicVolume);
  if (engine::UiToggle* t = hapticsToggle.Get()) t->SetIsOnWithoutNotify(values_.haptics);
  if (engine::UiToggle* t = ghostToggle.Get()) t->SetIsOnWithoutNotify(values_.ghost);
  ShowGraphics();
  gameObject().SetActive(true);
}

void SettingsWindow::Close() {
  // Closing a hidden window stops here, so an old values_ is not stored over the current settings.
  if (!IsOpen()) return;
  gameObject().SetActive(false);
  Settings::Set(values_);
}
