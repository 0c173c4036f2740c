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
#include "scenario/RenderedGame.h"

namespace {

using GateViewRender = racertest::RenderedGame;

TEST_F(GateViewRender, AGatePairNeverFillsThePictureAsTheCameraPassesIt) {
  ASSERT_NO_FATAL_FAILURE(StartAt(270, 480));
  if (IsSkipped()) return;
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
    const float share = static_cast<float>(ChangedPixels(*with, *without, 0.1f)) / (with->Width() * with->Height());
    if (share > worst) {
      worst = share;
      Shot("gate-pass");
    }
    ++looked;
  }
  ASSERT_GT(looked, 5) << "the camera never passed the gate pair";
  EXPECT_LT(worst, 0.2f) << "the gate pair covered " << worst * 100 << " % of the picture as the camera passed it";
}

}  // namespace
