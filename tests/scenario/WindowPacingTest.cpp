// Levels one after another in one process, paced as a window paces them:
// drawn frames shorter and longer than a physics step, bodies shown between
// steps, and a long frame after each scene load (the load's own wall time).
// The autopilot touches the stick as soon as a level is in, so the race can
// start in the level's very first physics step; every rival must hold a path
// by then. Each race is cut short once it is under way (the human is put
// just before the finish), so the level change that follows is the real one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/Random.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/PlayerStartedPlaying.h"
#include "game/session/Session.h"
#include "game/track/Finish.h"

namespace {

struct Start {
  std::string level;
  int rivals = 0;
  std::vector<std::string> withoutPath;
};

TEST(WindowPacing, EveryRivalHoldsItsPathWhenTheRaceStarts) {
  engine::TemporaryDataDirectory data;
  Orbek::Random::Random::SetGlobalSeed(5);
  engine::Input::Reset();
  engine::Input::SetScreenSize(540, 960);
  // Track07 to Track10: the first level comes from the start-up scene, the
  // others each from a reload after the race before.
  StartAtStage(6);
  engine::Log::Capture log;
  std::vector<Start> starts;
  std::vector<std::string> raced;
  {
    engine::Engine eng;
    Session game(eng, RACER_SOURCE_CONTENT_DIR);
    eng.Subsystem<engine::PhysicsWorld>().SetInterpolation(true);
    bool loaded = false;
    eng.sceneLoaded.Add([&](engine::Scene, engine::LoadSceneMode mode) {
      // A level's load is the long one (its wall time makes the next frame
      // long); the main scene comes in well within a frame.
      loaded = loaded || mode == engine::LoadSceneMode::Additive;
      if (mode != engine::LoadSceneMode::Single) return;
      EventBus::Subscribe<PlayerStartedPlaying>([&](PlayerStartedPlaying&) {
        Start s;
        s.level = eng.ActiveScene().name();
        for (AIPlayerController* rival : eng.FindObjectsOfType<AIPlayerController>()) {
          ++s.rivals;
          if (!rival->CurrentSpline()) s.withoutPath.push_back(rival->gameObject().Name());
        }
        starts.push_back(s);
      });
    });
    game.onRaceFinished = [&](const RaceResult& r) { raced.push_back(r.level); };
    game.Start();

    // A fast display's frames, most of them shorter than a physics step,
    // with the odd stutter: never a whole number of steps for long.
    const float paces[] = {1 / 240.0f, 1 / 144.0f, 1 / 240.0f, 1 / 90.0f, 1 / 240.0f, 1 / 30.0f, 1 / 165.0f};
    std::size_t frame = 0;
    std::size_t cutShort = 0;
    const int levels = 4;
    for (int i = 0; i < 60 * 600 && static_cast<int>(raced.size()) < levels; ++i) {
      game.Pilot().Step();
      const float dt = loaded ? 0.25f : paces[frame++ % std::size(paces)];
      loaded = false;
      eng.Frame(dt);
      // Under way for a second: on to just before the line.
      auto* human = eng.FindObjectOfType<PlayerController>();
      if (human && starts.size() > cutShort && human->GetComponent<Player>()->IsPlaying() &&
          human->transform().position().z > 20) {
        auto* finish = eng.FindObjectOfType<Finish>();
        ASSERT_TRUE(finish);
        glm::vec3 at = human->transform().position();
        at.z = finish->transform().position().z - 8;
        human->transform().SetPosition(at);
        cutShort = starts.size();
      }
    }
  }
  engine::Input::Reset();
  Orbek::Random::Random::ClearGlobalSeed();

  ASSERT_EQ(raced.size(), 4u) << "the levels did not follow one another";
  ASSERT_GE(starts.size(), 4u);
  for (const Start& s : starts) {
    EXPECT_EQ(s.rivals, 3) << s.level;
    std::string names;
    for (const std::string& n : s.withoutPath) names += n + " ";
    EXPECT_TRUE(s.withoutPath.empty()) << s.level << ": the race started before " << names << "had a path";
  }
  EXPECT_FALSE(log.ContainsText("has no spline"));
}

}  // namespace
