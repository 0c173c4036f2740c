// The transformer gates and what the vehicle kinds do, on the real levels,
// headless: the human racer is steered by a script toward a lane at each
// stretch of the track, the rivals drive themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/camera/TargetGroup.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Registry.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/render/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/economy/CurrencyPickup.h"
#include "game/economy/Look.h"
#include "game/foundations/views/Random.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/VehicleKind.h"
#include "game/session/Session.h"
#include "game/session/StatsRace.h"
#include "game/settings/Settings.h"
#include "game/standing/PlayerJoystickView.h"
#include "game/track/Finish.h"
#include "game/track/Fly.h"
#include "game/track/Pile.h"
#include "game/track/Transformer.h"
#include "game/track/Turn.h"
#include "game/track/Wall.h"

namespace {

// The joystick's stand-in: one steering value per physics step.
class LaneScript : public engine::Component {
 public:
  engine::Ref<PlayerController> controller;
  std::function<float(float z)> lane;  // the x to keep at track position z
  void OnPhysicsStep() override {
    PlayerController* pc = controller.Get();
    if (!pc || !lane) return;
    const glm::vec3 p = pc->transform().position();
    const float steer = std::clamp((lane(p.z) - p.x) * 0.5f, -1.0f, 1.0f);
    pc->Drive(steer == 0 ? 0.01f : steer);  // a zero input would not start the race
  }
};

class LevelRun : public ::testing::Test {
 protected:
  // Boots the game on the real content at `stage` and waits, before the
  // race, until the level is in.
  void Load(int stage) {
    Orbek::Random::Random::SetGlobalSeed(1);
    StartAtStage(stage);
    engine::Input::SetScreenSize(540, 960);
    game = std::make_unique<Session>(eng, RACER_SOURCE_CONTENT_DIR);
    eng.SetFixedFrameTime(0.02f);
    game->Start();
    for (int f = 0; f < 300 && !controller; ++f) {
      eng.Frame();
      controller = eng.FindObjectOfType<PlayerController>();
    }
    ASSERT_TRUE(controller);
    eng.RunFrames(3);
    human = controller->GetComponent<Player>();
    for (Transformer* t : eng.FindObjectsOfType<Transformer>()) pairs.push_back(t);
    std::sort(pairs.begin(), pairs.end(),
              [](Transformer* a, Transformer* b) { return a->transform().position().z < b->transform().position().z; });
  }
  // Takes the steering from the joystick and keeps the human on `lane`.
  void Steer(std::function<float(float)> lane) {
    if (auto* view = eng.FindObjectOfType<PlayerJoystickView>()) view->SetEnabled(false);
    auto* script = eng.CreateObject("Lane Script")->AddComponent<LaneScript>();
    script->controller = controller;
    script->lane = std::move(lane);
  }
  // Frames until the human is past `z` (false after `seconds`).
  bool DriveTo(float z, float seconds = 30) {
    for (int f = 0; f < static_cast<int>(seconds / 0.02f); ++f) {
      if (human->transform().position().z >= z) return true;
      eng.Frame();
    }
    return false;
  }
  static float GateX(Transformer* pair, bool left) {
    return (left ? pair->leftGate : pair->rightGate)->transform().position().x;
  }
  std::string Kind() const { return KindName(*human->CurrentVehicle()); }

  engine::TemporaryDataDirectory data;
  engine::Engine eng;
  std::unique_ptr<Session> game;
  engine::Ref<PlayerController> controller;
  Player* human = nullptr;
  std::vector<Transformer*> pairs;
};

TEST_F(LevelRun, AGatePairSwapsTheRacerOnceKeepingSpeedAndBoostsAndTheCameraFollowsTheNewTurn) {
  Load(0);
  ASSERT_GE(pairs.size(), 2u) << "Track01 offers two gate pairs";
  Transformer* pair = pairs[0];
  const float gateZ = pair->transform().position().z;
  const std::string offered = KindName(pair->optionRight);
  ASSERT_NE(offered, "Car");
  Steer([&](float) { return GateX(pair, false); });

  int switches = 0;
  engine::Ref<Vehicle> before;
  float speedBefore = -1, speedAfter = -2;
  int boostsBefore = -1, boostsAfter = -2;
  human->OnSwitched.Add([&](Vehicle* next) {
    ++switches;
    // The old vehicle goes at the end of the frame: both are there to compare.
    if (Vehicle* old = before.Get()) {
      speedBefore = old->Speed();
      boostsBefore = old->NumBoosts();
    }
    speedAfter = next->Speed();
    boostsAfter = next->NumBoosts();
  });
  ASSERT_TRUE(DriveTo(gateZ - 8));
  human->Boost();
  before = human->CurrentVehicle();
  ASSERT_TRUE(DriveTo(gateZ + 20));
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(Kind(), offered);
  EXPECT_GT(speedBefore, 10);
  EXPECT_EQ(speedAfter, speedBefore) << "speed carried over";
  EXPECT_GE(boostsBefore, 1);
  EXPECT_EQ(boostsAfter, boostsBefore) << "and the boosts";
  EXPECT_EQ(human->CurrentVehicle()->SwitchOrigin(), pair->rightGate->transform().position());

  engine::GameObject* view = eng.FindObjectByName("Game View");
  ASSERT_NE(view, nullptr);
  auto* camera = view->GetComponent<engine::VirtualCamera>();
  Turn* turn = human->CurrentVehicle()->GetComponentInChildren<Turn>();
  ASSERT_NE(turn, nullptr) << "every kind carries a Turn";
  EXPECT_EQ(camera->follow.Get(), &turn->transform()) << "the race camera follows the new vehicle's Turn";
  EXPECT_EQ(camera->lookAt.Get(), &human->CurrentVehicle()->transform());
}

TEST_F(LevelRun, AFlyerHoldsItsHeightAboveTheGateOverWhateverLiesBelow) {
  Load(0);
  ASSERT_GE(pairs.size(), 2u);
  Transformer* pair = pairs[1];
  ASSERT_EQ(KindName(pair->optionLeft), "Flyer");
  const float gateZ = pair->transform().position().z;
  Steer([&](float z) { return z < gateZ - 30 ? 3.0f : GateX(pair, true); });
  ASSERT_TRUE(DriveTo(gateZ + 35));
  ASSERT_EQ(Kind(), "Flyer");
  Fly* fly = human->CurrentVehicle()->GetComponentInChildren<Fly>();
  ASSERT_NE(fly, nullptr);
  const float cruise = pair->leftGate->transform().position().y + fly->flightHeight;
  float lowest = 1e9f, highest = -1e9f;
  for (int f = 0; f < 60; ++f) {  // over the barricades and the wall of that stretch
    eng.Frame();
    lowest = std::min(lowest, human->transform().position().y);
    highest = std::max(highest, human->transform().position().y);
  }
  EXPECT_NEAR(lowest, cruise, 0.3f);
  EXPECT_NEAR(highest, cruise, 0.3f);
}

TEST_F(LevelRun, AFlyerCollectsTheCoinsItPassesOverAtItsHeight) {
  Load(0);
  ASSERT_GE(pairs.size(), 2u);
  Transformer* pair = pairs[1];
  ASSERT_EQ(KindName(pair->optionLeft), "Flyer");
  const float gateZ = pair->transform().position().z;
  // The row of five in the lane left of the middle, well past the rise.
  std::vector<engine::Ref<CurrencyPickup>> row;
  for (CurrencyPickup* coin : eng.FindObjectsOfType<CurrencyPickup>()) {
    const glm::vec3 p = coin->transform().position();
    if (std::abs(p.x + 1.2f) < 0.1f && p.z > gateZ + 60 && p.z < gateZ + 90) row.emplace_back(coin);
  }
  ASSERT_EQ(row.size(), 5u) << "Track01's row over the barricades";
  const float rowStart = row.front()->transform().position().z;
  Steer([&](float z) { return z < gateZ - 30 ? 3.0f : z < gateZ + 2 ? GateX(pair, true) : -1.2f; });
  ASSERT_TRUE(DriveTo(rowStart - 2));
  ASSERT_EQ(Kind(), "Flyer");
  EXPECT_GT(human->transform().position().y, 4.0f) << "at cruising height";
  ASSERT_TRUE(DriveTo(rowStart + 14));
  for (auto& coin : row) EXPECT_FALSE(coin) << "a coin under the flyer stayed on the road";
}

TEST_F(LevelRun, TheLookChosenInTheGarageIsWornOnTheGridAndAfterEveryGate) {
  engine::FileAccess::WriteAtomically(Settings::FilePath(), R"({"look":"SunsetPaint"})");
  Settings::Forget();
  Load(2);  // the first item is won at the stage before
  const engine::Color paint = engine::Assets::Load<Look>("looks/SunsetPaint.json")->colors->color1;
  auto wears = [&] {
    std::vector<engine::Renderer*> renderers;
    human->CurrentVehicle()->gameObject().GetComponentsInChildren(renderers);
    return std::any_of(renderers.begin(), renderers.end(), [&](engine::Renderer* r) {
      return r->MaterialCount() > 0 && r->MaterialAt(0)->GetColor("_Color1") == paint;
    });
  };
  EXPECT_TRUE(wears()) << "on the grid";
  ASSERT_FALSE(pairs.empty());
  Transformer* pair = pairs[0];
  Steer([&](float) { return GateX(pair, true); });
  const engine::Ref<Vehicle> before = human->CurrentVehicle();
  ASSERT_TRUE(DriveTo(pair->transform().position().z + 10));
  ASSERT_NE(human->CurrentVehicle(), before.Get()) << "the gate swapped the vehicle";
  EXPECT_TRUE(wears()) << "after the gate, as " << Kind();
  Settings::Forget();
}

TEST_F(LevelRun, AITheRivalsTakeDifferentPathsFromTheGrid) {
  Load(2);
  std::set<const engine::Spline*> paths;
  std::vector<AIPlayerController*> rivals = eng.FindObjectsOfType<AIPlayerController>();
  ASSERT_EQ(rivals.size(), 3u);
  for (AIPlayerController* ai : rivals) {
    EXPECT_NE(ai->CurrentSpline(), nullptr) << "handed a path by the switcher over the grid, before the start";
    paths.insert(ai->CurrentSpline());
  }
  EXPECT_EQ(paths.size(), 3u) << "three paths for three rivals";
  // Past the next switcher they take different ones again.
  Steer([](float) { return -1.5f; });
  const float next = 130;
  auto allPast = [&] {
    return std::all_of(rivals.begin(), rivals.end(), [&](AIPlayerController* ai) { return ai->transform().position().z > next; });
  };
  for (int f = 0; f < 1500 && !allPast(); ++f) eng.Frame();
  ASSERT_TRUE(allPast());
  paths.clear();
  for (AIPlayerController* ai : rivals) paths.insert(ai->CurrentSpline());
  EXPECT_EQ(paths.size(), 3u);
}

TEST_F(LevelRun, ATanksShellBreaksAWallAheadOfIt) {
  Load(1);
  Transformer* pair = pairs[0];
  ASSERT_EQ(KindName(pair->optionLeft), "Tank");
  engine::GameObject* wallObject = nullptr;
  for (Wall* w : eng.FindObjectsOfType<Wall>())
    if (w->transform().position().x < 0 && w->transform().position().z > pair->transform().position().z)
      wallObject = &w->gameObject();
  ASSERT_NE(wallObject, nullptr) << "a wall on the tank's side of Track02";
  const float wallZ = wallObject->transform().position().z;
  Steer([&](float) { return wallObject->transform().position().x; });
  float brokenAt = -1;
  for (int f = 0; f < 1500 && brokenAt < 0; ++f) {
    eng.Frame();
    if (!wallObject->GetComponent<Wall>()) brokenAt = human->transform().position().z;
  }
  ASSERT_EQ(Kind(), "Tank");
  ASSERT_GE(brokenAt, 0) << "the wall broke";
  EXPECT_LT(brokenAt, wallZ - 8) << "by a shell, well before the tank got there";
}

TEST_F(LevelRun, ThePileByTheStartSwitchesItsTargetOffAndDropsOneSlice) {
  Load(0);
  Pile* pile = eng.FindObjectOfType<Pile>();
  ASSERT_NE(pile, nullptr);
  const int slices = static_cast<int>(pile->Slices.size());
  // The level has been in for a few frames: the pile already stands on its
  // target, which is off (so it is looked for among the inactive too).
  engine::GameObject* target = nullptr;
  for (engine::BoxCollider* c : eng.FindObjectsOfType<engine::BoxCollider>(true))
    if (c->gameObject().Name() == "Slice Pile Target") target = &c->gameObject();
  ASSERT_NE(target, nullptr);
  eng.RunFor(2.5f);  // the race has not started: nothing else moves
  EXPECT_FALSE(target->ActiveSelf()) << "the target is switched off";
  EXPECT_EQ(pile->Count(), slices - 1) << "one slice let go";
  EXPECT_FALSE(pile->Slices[0]->isKinematic()) << "the first one, which stays physical";
  float below = -1;
  for (const auto& s : pile->Held()) {
    EXPECT_TRUE(s->isKinematic()) << "the others froze again";
    EXPECT_GT(s->transform().position().y, below) << "stacked";
    below = s->transform().position().y;
  }
  EXPECT_LT(pile->Held().back()->transform().position().y, 0.8f + 0.75f * (slices - 1) - 1.0f) << "after coming down";
  EXPECT_TRUE(pile->gameObject().ActiveSelf()) << "slices are left, so the pile stays";
}

// Past the line nothing steers the human any more: its racer rolls to a stop
// well short of the run-out's end wall, and the end camera, looking back at
// it from in front, stays on the near side of that wall.
TEST_F(LevelRun, PastTheFinishTheHumansRacerRollsToAStopInTheEndCamerasShot) {
  Load(0);
  auto* finish = eng.FindObjectOfType<Finish>();
  auto* endWall = eng.FindObjectByName("Run-out End");
  ASSERT_TRUE(finish && endWall);
  controller->Drive(0.01f);  // starts the race; then the joystick view drives straight on
  const float line = finish->transform().position().z;
  ASSERT_TRUE(DriveTo(line + 1, 60));
  // Crossing the line brought the arch into the end shot's framing, with the racer.
  auto* framing = eng.FindObjectByName("Finishers");
  ASSERT_TRUE(framing);
  std::set<std::string> framed;
  for (const engine::TargetGroupMember& m : framing->GetComponent<engine::TargetGroup>()->members)
    if (m.target) framed.insert(m.target->gameObject().Name());
  EXPECT_EQ(framed, (std::set<std::string>{human->gameObject().Name(), "Arch"}));
  eng.RunFrames(8 * 50);
  auto* rb = human->GetComponent<engine::Rigidbody>();
  const glm::vec3 v = rb->velocity();
  EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "at rest";
  const float wall = endWall->transform().position().z;
  EXPECT_LT(human->transform().position().z, line + 40) << "it stopped near the line";
  auto* camera = eng.FindObjectByName("End Level View");
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->ActiveInHierarchy());
  EXPECT_LT(camera->transform().position().z, wall - 1) << "the end camera is on the racer's side of the wall";
  // It looks back from above and in front, clear of the banner, with the
  // racer low in the picture, under the win screen's panel.
  const glm::vec3 lens = engine::Camera::Main()->transform().position();
  EXPECT_GT(lens.z, human->transform().position().z + 4);
  EXPECT_GT(lens.y, 4.0f);
  const glm::vec3 seen = engine::Camera::Main()->WorldToScreenPoint(human->transform().position());
  EXPECT_GT(seen.z, 0);
  EXPECT_GT(seen.x, 0);
  EXPECT_LT(seen.x, 540);
  EXPECT_GT(seen.y, 960 * 0.7f);
  EXPECT_LT(seen.y, 960 * 0.92f) << "above the banner strip";
}

int LevelCount() {
  std::ifstream in(std::string(RACER_SOURCE_CONTENT_DIR) + "/scenes/Main.scene.json");
  const engine::Json main = engine::Json::parse(in);
  for (const engine::Json& o : main["objects"])
    for (const engine::Json& c : o.value("components", engine::Json::array()))
      if (c.value("type", "") == "LevelSystem") return static_cast<int>(c["levelScenes"].size());
  return 0;
}

StatsRace PlayAt(int stage, std::uint64_t seed, const Autopilot::Skill& skill, double cap) {
  StatsRaceSettings s;
  s.contentRoot = RACER_SOURCE_CONTENT_DIR;
  s.stage = stage;
  s.seed = seed;
  s.skill = skill;
  s.capSeconds = cap;
  return PlayStatsRace(s);
}

// One entry per level of the main scene's list, however many that is, so
// that the levels run side by side.
class EveryLevel : public ::testing::TestWithParam<int> {};

// A racer that never steers is never trapped, and loses most races on every
// level but the first, and every race past the second: the rivals choose
// their gates, it takes whatever is in its lane and ploughs whatever stands
// there.
TEST_P(EveryLevel, TheIdleDriverFinishesAndLosesMostPastTheFirst) {
  const int stage = GetParam();
  int wins = 0;
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    const StatsRace r = PlayAt(stage, seed, Autopilot::Skill::Idle(), 90);
    SCOPED_TRACE(r.level + " seed " + std::to_string(seed) + " " + r.vehicles);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_GE(r.humanTime, 0) << "the idle racer crossed the line";
    EXPECT_LT(r.humanTime, 1.5 * r.bestRivalTime) << "no obstacle held it for long";
    wins += r.place == 0;
  }
  if (stage == 1) {
    EXPECT_LE(wins, 1) << "level " << stage + 1;
  }
  if (stage >= 2) {
    EXPECT_EQ(wins, 0) << "level " << stage + 1;
  }
}

// The statistics' other drivers throw nowhere and leave nobody out on the
// track when two minutes of racing have passed.
TEST_P(EveryLevel, TheBestAndTheAverageDriverRaceEveryoneHome) {
  for (const auto& [name, skill] : {std::pair{"best", Autopilot::Skill::Best()},
                                    std::pair{"average", Autopilot::Skill::Average()}}) {
    const StatsRace r = PlayAt(GetParam(), 1, skill, 120);
    SCOPED_TRACE(std::string(name) + " on " + r.level + " " + r.vehicles);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(r.overCap) << "still out: " << r.stillOut;
    EXPECT_GE(r.place, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, LevelCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param + 1);
                         });

TEST(LevelList, HasTheLevelsTheOtherTestsWalk) { EXPECT_GE(LevelCount(), 3); }

}  // namespace
