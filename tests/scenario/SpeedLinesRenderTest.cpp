// The speed lines as the player sees them: the first level on real content,
// drawn offscreen, the human racer driving over the first booster. Skipped
// where no GL context can be made (failed in CI).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "game/presentation/CameraSpeedLines.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/session/Session.h"
#include "game/track/Booster.h"
#include "scenario/RenderedGame.h"

namespace {

using SpeedLinesRender = racertest::RenderedGame;

TEST_F(SpeedLinesRender, ABoostDrawsSpeedLinesOverTheRace) {
  ASSERT_NO_FATAL_FAILURE(StartAt(360, 640));
  if (IsSkipped()) return;
  eng.RunFrames(5);
  human->Drive(0.01f);  // the first steering starts the race

  // Straight at the level's first booster, whatever the layout.
  Booster* pad = eng.FindObjectOfType<Booster>();
  ASSERT_NE(pad, nullptr);
  glm::vec3 at = pad->transform().position();
  human->GetComponent<engine::Rigidbody>()->MovePosition({at.x, human->transform().position().y, at.z - 12});
  CameraSpeedLines* lines = nullptr;
  for (int i = 0; i < 30 && !lines; ++i) {
    eng.Frame();
    lines = eng.FindObjectOfType<CameraSpeedLines>();
  }
  ASSERT_NE(lines, nullptr) << "the race camera carries no speed lines";
  ASSERT_NE(lines->SpeedLines(), nullptr);
  EXPECT_EQ(lines->SpeedLines()->ParticleCount(), 0) << "no lines before the boost";
  int frames = 0;
  while (!lines->SpeedLines()->IsPlaying() && frames++ < 120) eng.Frame();
  ASSERT_TRUE(lines->SpeedLines()->IsPlaying()) << "driving over the booster did not start the speed lines";
  eng.RunFrames(12);
  ASSERT_GT(lines->SpeedLines()->ParticleCount(), 20);

  auto with = rs.ReadPixels();
  Shot("speed-lines");
  lines->SpeedLines()->gameObject().SetActive(false);
  auto without = rs.ReadPixels();  // the same frame drawn again, without them
  ASSERT_TRUE(with && without);
  const int changed = ChangedPixels(*with, *without, 0.3f);
  EXPECT_GT(changed, 300) << "the lines should be seen";
  EXPECT_LT(changed, with->Width() * with->Height() / 8) << "streaks, not a veil over the race";
}

}  // namespace
