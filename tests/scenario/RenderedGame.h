#pragma once
// The real game on its real content, drawn offscreen in a small window and
// played up to its first level, for tests that look at what the player sees.
// Skipped where no GL context can be made (failed in CI).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/render/RenderSystem.h"
#include "game/race/PlayerController.h"
#include "game/session/Session.h"
#include "support/RequireGl.h"

namespace racertest {

class RenderedGame : public ::testing::Test {
 protected:
  RenderedGame() {
    engine::Input::Reset();
    eng.SetFixedFrameTime(1.0f / 60.0f);
  }
  ~RenderedGame() override {
    game.reset();
    engine::Input::Reset();
  }

  // Opens the window and plays until the first level has the human's racer
  // (`human`). The test returns at once if this skipped or failed:
  //   ASSERT_NO_FATAL_FAILURE(StartAt(w, h)); if (IsSkipped()) return;
  void StartAt(int width, int height) {
    if (!rs.Open({.width = width, .height = height, .vsync = false}))
      RACER_SKIP_WITHOUT_GL("no GL context: " << rs.LastError());
    engine::Input::SetScreenSize(rs.Width(), rs.Height());
    game = std::make_unique<Session>(eng, RACER_SOURCE_CONTENT_DIR);
    game->Start();
    for (int i = 0; i < 120 && !(human = eng.FindObjectOfType<PlayerController>()); ++i) eng.Frame();
    ASSERT_NE(human, nullptr) << "the first level did not load";
  }

  // Keeps the window's picture as $RENDER_SHOTS/NAME.png, when that is set,
  // for a person to look at.
  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("RENDER_SHOTS")) rs.Screenshot(std::string(dir) + "/" + name + ".png");
  }

  // Pixels whose brightness (r + g + b) differs by more than `trace`.
  static int ChangedPixels(const engine::Texture& a, const engine::Texture& b, float trace) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const engine::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        n += std::abs((p.r + p.g + p.b) - (q.r + q.g + q.b)) > trace;
      }
    return n;
  }

 private:
  // Before the engine: its window must open on the offscreen driver.
  struct OffscreenVideo {
    OffscreenVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  } video_;

 protected:
  engine::TemporaryDataDirectory data;
  engine::Engine eng;
  engine::RenderSystem& rs = eng.Subsystem<engine::RenderSystem>();
  std::unique_ptr<Session> game;
  PlayerController* human = nullptr;
};

}  // namespace racertest
