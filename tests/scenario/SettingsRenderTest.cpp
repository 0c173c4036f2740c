// The settings window as the player sees it, drawn offscreen on real
// content: the vibration switch reads as off when it is off (its knob at
// the left on the grey track, nothing white at the right) and as on when
// it is on. Skipped where no GL context can be made (failed in CI).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiToggle.h"
#include "game/pause/PauseMenu.h"
#include "game/pause/SettingsWindow.h"
#include "game/race/PlayerController.h"
#include "game/session/Session.h"
#include "scenario/RenderedGame.h"

namespace {

bool White(engine::Color c) { return c.r > 0.95f && c.g > 0.95f && c.b > 0.95f; }

using SettingsRender = racertest::RenderedGame;

TEST_F(SettingsRender, TheVibrationSwitchReadsOffWhenOff) {
  ASSERT_NO_FATAL_FAILURE(StartAt(540, 960));
  if (IsSkipped()) return;
  PauseMenu* menu = eng.FindObjectOfType<PauseMenu>();
  ASSERT_NE(menu, nullptr);
  menu->Pause();
  menu->OpenSettings();
  eng.RunFrames(30);
  SettingsWindow* settings = eng.FindObjectOfType<SettingsWindow>();
  ASSERT_NE(settings, nullptr);
  engine::UiToggle* vibration = settings->hapticsToggle.Get();
  ASSERT_NE(vibration, nullptr);
  ASSERT_TRUE(vibration->IsActiveAndEnabled()) << "the settings window is not up";

  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    vibration->SetIsOn(on);
    eng.RunFrames(3);
    auto img = rs.ReadPixels();
    ASSERT_TRUE(img);
    Shot(on ? "vibration-on" : "vibration-off");
    // The knob's two places on the switch: 50 and 130 of its 180 wide.
    const engine::UiBox box = vibration->GetComponent<engine::UiRect>()->ScreenBox();
    const float y = box.Center().y, w = box.Size().x;
    const engine::Color left = img->GetPixel(static_cast<int>(box.min.x + w * 50 / 180), static_cast<int>(y));
    const engine::Color right = img->GetPixel(static_cast<int>(box.min.x + w * 130 / 180), static_cast<int>(y));
    EXPECT_EQ(White(left), !on) << "left: " << left.r << " " << left.g << " " << left.b;
    EXPECT_EQ(White(right), on) << "right: " << right.r << " " << right.g << " " << right.b;
    if (on) {
      EXPECT_GT(left.g - left.r, 0.3f) << "a green track when on";
    }
  }
}

}  // namespace
