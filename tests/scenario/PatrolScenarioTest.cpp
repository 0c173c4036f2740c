// The patrolling obstacles on the real levels, headless: a ball rolling
// across the road and back must slow racers, never hold one. Every racer,
// the AI racers that cannot steer round it, a human played by the
// autopilot and a human who only holds the wheel straight, gets past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/Random.h"
#include "game/presentation/WaypointPatrol.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/session/Autopilot.h"
#include "game/session/Session.h"
#include "game/track/Obstacle.h"
#include "game/track/ObstacleHit.h"

namespace {

struct Case {
  int stage;           // the level with the patrol
  const char* level;
  bool autopilot;      // else the human holds straight through the patrol, lane by lane
};

class PatrolScenario : public ::testing::TestWithParam<Case> {};

TEST_P(PatrolScenario, EveryRacerGetsPastThePatrol) {
  const Case c = GetParam();
  engine::TemporaryDataDirectory data;
  Orbek::Random::Random::SetGlobalSeed(11);
  engine::Input::Reset();
  engine::Input::SetScreenSize(540, 960);
  StartAtStage(c.stage);
  engine::Engine eng;
  eng.SetFixedFrameTime(eng.time().fixedDeltaTime);
  Session game(eng, RACER_SOURCE_CONTENT_DIR);
  game.Start();
  Autopilot pilot;

  PlayerController* human = nullptr;
  for (int i = 0; i < 200 && !(human = eng.FindObjectOfType<PlayerController>()); ++i) eng.Frame();
  ASSERT_NE(human, nullptr);
  ASSERT_EQ(eng.ActiveScene().name(), c.level);
  auto* patrol = eng.FindObjectOfType<WaypointPatrol>();
  ASSERT_NE(patrol, nullptr) << c.level << " has no patrol";
  const float past = patrol->transform().position().z + 6.0f;

  std::vector<engine::Ref<Player>> racers;
  for (Player* p : eng.FindObjectsOfType<Player>()) racers.push_back(p);
  ASSERT_EQ(racers.size(), 4u);
  if (!c.autopilot) {
    // Held straight, the human would end on the first crate in its lane:
    // put it on the road just before the patrol instead, lane after lane,
    // each time meeting the ball at another point of its round.
    int hits = 0;
    EventBus::Subscribe<ObstacleHit>([&](ObstacleHit& m) {
      if (m.obstacle && m.obstacle->transform().IsChildOf(patrol->transform()) && m.player == human->GetComponent<Player>()) ++hits;
    });
    human->Drive(0.01f);
    auto* body = human->GetComponent<engine::Rigidbody>();
    for (float lane : {-4.2f, -2.0f, 0.0f, 2.0f, 4.2f, -3.0f, 1.0f}) {
      body->MovePosition({lane, human->transform().position().y, past - 20.0f});
      const double until = eng.time().unscaledTime + 4.0;
      while (human->transform().position().z < past && eng.time().unscaledTime < until) eng.Frame();
      EXPECT_GT(human->transform().position().z, past)
          << "held by the patrol in " << c.level << " in the lane at x = " << lane << ", now at "
          << human->transform().position().x << ", " << human->transform().position().z;
    }
    EXPECT_GE(hits, 2) << "the ball should have met the racer on some of its passes";
    return;
  }
  // Long enough for the slowest racer to reach the patrol twice over.
  const double limit = eng.time().unscaledTime + 2.0 * past / 12.0 + 10.0;
  auto allPast = [&] {
    return std::all_of(racers.begin(), racers.end(),
                       [&](const engine::Ref<Player>& p) { return p && p->transform().position().z > past; });
  };
  while (!allPast() && eng.time().unscaledTime < limit) {
    if (game.Results().empty()) pilot.Step();
    eng.Frame();
  }
  for (const engine::Ref<Player>& p : racers) {
    ASSERT_TRUE(p);
    EXPECT_GT(p->transform().position().z, past) << p->gameObject().Name() << " is held by the patrol in " << c.level
                                                 << " at " << p->transform().position().x << ", "
                                                 << p->transform().position().z;
    EXPECT_LT(std::abs(p->transform().position().x), 6.4f) << p->gameObject().Name() << " left the road";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PatrolScenario,
                         ::testing::Values(Case{1, "Track02", true}, Case{1, "Track02", false},
                                           Case{2, "Track03", true}, Case{2, "Track03", false}),
                         [](const auto& info) {
                           return std::string(info.param.level) + (info.param.autopilot ? "Autopilot" : "Straight");
                         });

}  // namespace
