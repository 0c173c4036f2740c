// The chase camera through a gate pair as the player sees it: the first
// level on real content, drawn offscreen, the human racer driven straight
// through the first pair's left gate. Each picture is drawn a second time
// without the pair; what the pair covers while the racer meets it and the
// camera passes it must stay a small part of the picture (its panel, post and
// sign used to fill half of it). Skipped where no GL context can be made
// (failed in CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObjectInl.h"
#include "engine/core/Input.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/session/Session.h"
#include "game/track/Transformer.h"
#include "support/RequireGl.h"

namespace {

// Share of the pixels whose brightness differs by more than a trace.
float ChangedShare(const engine::Texture& a, const engine::Texture& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      engine::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      n += std::abs((p.r + p.g + p.b) - (q.r + q.g + q.b)) > 0.1f;
    }
  return static_cast<float>(n) / static_cast<float>(a.Width() * a.Height());
}

TEST(GateViewRender, AGatePairNeverFillsThePictureAsTheCameraPassesIt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::TemporaryDataDirectory data;
  engine::Input::Reset();
  engine::Engine eng;
  eng.SetFixedFrameTime(1.0f / 60.0f);
  auto& rs = eng.Subsystem<engine::RenderSystem>();
  if (!rs.Open({.width = 270, .height = 480, .vsync = false})) RACER_SKIP_WITHOUT_GL("no GL context: " << rs.LastError());
  Session game(eng, RACER_SOURCE_CONTENT_DIR);
  game.Start();
  PlayerController* human = nullptr;
  for (int i = 0; i < 120 && !(human = eng.FindObjectOfType<PlayerController>()); ++i) eng.Frame();
  ASSERT_NE(human, nullptr) << "the first level did not load";
  eng.RunFrames(5);

  std::vector<Transformer*> pairs = eng.FindObjectsOfType<Transformer>();
  ASSERT_FALSE(pairs.empty());
  Transformer* pair = *std::min_element(pairs.begin(), pairs.end(), [](Transformer* a, Transformer* b) {
    return a->transform().position().z < b->transform().position().z;
  });
  std::vector<engine::Renderer*> parts;
  pair->gameObject().GetComponentsInChildren(parts);
  ASSERT_FALSE(parts.empty());
  const glm::vec3 gate = pair->leftGate->transform().position();

  human->Drive(0.01f);  // the first steering starts the race
  auto* body = human->GetComponent<engine::Rigidbody>();
  body->MovePosition({gate.x, human->transform().position().y, gate.z - 16});
  eng.RunFrames(40);  // the chase camera settles behind the racer

  float worst = 0;
  int looked = 0;
  std::string shots;
  for (int frame = 0; frame < 240; ++frame) {
    // Straight down the gate's lane, whatever the vehicle does on its own.
    const glm::vec3 p = human->transform().position();
    body->MovePosition({gate.x, p.y, p.z});
    eng.Frame();
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const float racer = human->transform().position().z, lens = camera->transform().position().z;
    if (lens > gate.z + 1) break;
    if (racer < gate.z - 1 || frame % 2) continue;
    auto with = rs.ReadPixels();
    for (engine::Renderer* r : parts) r->visible = false;
    auto without = rs.ReadPixels();
    for (engine::Renderer* r : parts) r->visible = true;
    ASSERT_TRUE(with && without);
    const float share = ChangedShare(*with, *without);
    if (share > worst) {
      worst = share;
      if (const char* dir = std::getenv("RENDER_SHOTS")) rs.Screenshot(std::string(dir) + "/gate-pass.png");
    }
    ++looked;
  }
  ASSERT_GT(looked, 5) << "the camera never passed the gate pair";
  EXPECT_LT(worst, 0.2f) << "the gate pair covered " << worst * 100 << " % of the picture as the camera passed it";
  engine::Input::Reset();
}

}  // namespace
