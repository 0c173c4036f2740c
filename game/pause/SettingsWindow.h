#pragma once
// The settings window: sound and music volumes, haptics, graphics (a
// button that steps through Auto, Sharp and Fast, its label the choice) and
// the ghost of the best run. The controls
// show the settings in use when it opens; a change is heard (and felt) at
// once, and the file is written when the window closes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "game/settings/Settings.h"

namespace engine {
class UiButton;
class UiLabel;
class UiSlider;
class UiToggle;
}

class SettingsWindow : public engine::Component {
 public:
  engine::Ref<engine::UiSlider> soundSlider;  // 0..1
  engine::Ref<engine::UiSlider> musicSlider;  // 0..1
  engine::Ref<engine::UiToggle> hapticsToggle;
  engine::Ref<engine::UiButton> graphicsButton;  // optional, with its label
  engine::Ref<engine::UiLabel> graphicsLabel;
  engine::Ref<engine::UiToggle> ghostToggle;

  // Shows the window with the settings in use.
  void Open();
  // Hides it and keeps what was chosen.
  void Close();
  bool IsOpen() const;

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<SettingsWindow>& t);

 private:
  void ShowGraphics();
  SettingsValues values_;
};
