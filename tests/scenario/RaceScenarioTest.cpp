// One race on real content, in the real engine with real physics, headless:
// a straight track with a ground and side walls, the human racer steered by
// a script through PlayerController::Drive every physics step, two AI racers
// on splines, a booster, an obstacle, a breakable wall and the finish line.
//
// Lanes: the human at x = -6, Blue at x = 0 (starting 14 ahead), Green at
// x = 6. The human takes the booster in its lane, swerves into Blue's lane,
// bumps Blue from behind, returns to its lane, runs into the obstacle there
// and steers round it, and breaks the wall. Blue's head start holds (it
// crosses about 10 units ahead): the human is second, and loses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/LayerNames.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/Spline.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/PlayerHit.h"
#include "game/race/PlayerStartedPlaying.h"
#include "game/race/Vehicle.h"
#include "game/track/Finish.h"
#include "game/track/ObstacleHit.h"
#include "game/track/PlayerBoosted.h"
#include "game/track/PlayerReachedFinish.h"
#include "game/track/Wall.h"

namespace {

using Seen = std::vector<std::string>;
constexpr float h = 0.02f;

std::string NameOf(const engine::Ref<Player>& p) { return p ? p->gameObject().Name() : "?"; }

// The joystick's stand-in: one steering value per physics step.
class ScriptedSteering : public engine::Component {
 public:
  engine::Ref<PlayerController> controller;
  std::function<float()> script;
  void OnPhysicsStep() override {
    if (controller && script) controller->Drive(script());
  }
};

const char* kTrack = R"({"objects": [
  {"template": "templates/Ground.json", "name": "Ground", "position": [0, -0.5, 100], "scale": [21, 1, 240]},
  {"name": "Side Wall L", "layer": "Ground", "position": [-11, 1, 100], "scale": [1, 2, 240],
   "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "box", "sharedMaterials": ["materials/Ground.json"]}]},
  {"name": "Side Wall R", "layer": "Ground", "position": [11, 1, 100], "scale": [1, 2, 240],
   "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "box", "sharedMaterials": ["materials/Ground.json"]}]},
  {"template": "templates/Racer.json", "name": "Human", "position": [-6, 0.02, 0]},
  {"template": "templates/AIRacer.json", "name": "Blue", "position": [0, 0.02, 14]},
  {"template": "templates/AIRacer.json", "name": "Green", "position": [6, 0.02, 0],
   "overrides": {"Player": {"colorScheme": "colors/green.json"}}},
  {"name": "Blue Line", "components": [{"type": "Spline", "points": [[0, 0, -20], [0, 0, 100], [0, 0, 260]]}]},
  {"name": "Green Line", "components": [{"type": "Spline", "points": [[6, 0, -20], [6, 0, 100], [6, 0, 260]]}]},
  {"template": "templates/Booster.json", "name": "Booster", "position": [-6, 0, 40]},
  {"template": "templates/Obstacle.json", "name": "Obstacle", "position": [-6, 0, 100]},
  {"template": "templates/Wall.json", "name": "Wall", "position": [-6, 0, 130]},
  {"template": "templates/Finish.json", "name": "Finish", "position": [0, 0, 180]}
]})";

class RaceScenario : public ::testing::Test {
 protected:
  RaceScenario() {
    eng.SetFixedFrameTime(h);
    engine::Physics::ResetSettings();
    engine::content::LoadLayerSettings("layers.json");
    track = engine::ObjectTemplate::FromJson(engine::Json::parse(kTrack), "scenes/Track.scene.json");
    main = engine::ObjectTemplate::FromJson(
        engine::Json::parse(R"({"objects": [
          {"name": "Event Bus", "components": [{"type": "EventBus"}]},
          {"name": "Save Game", "components": [{"type": "SaveGameSystem"}]},
          {"name": "Level System", "components": [{"type": "LevelSystem", "levelScenes": ["scenes/Track.scene.json"]}]}
        ]})"),
        "scenes/Main.scene.json");
    eng.SetBuildList({{"Boot", "scenes/Boot.scene.json"},
                      {"Main", "scenes/Main.scene.json"},
                      {"Track", "scenes/Track.scene.json"}});
    eng.SetSceneResolver([this](const engine::BuildEntry& e) {
      return engine::SceneSource{e.name == "Main" ? main : e.name == "Track" ? track : nullptr, {}};
    });
    eng.LoadScene("Main");
    for (int i = 0; i < 5 && eng.ActiveScene().name() != "Track"; ++i) eng.RunFrames(1);
  }
  ~RaceScenario() override { engine::Physics::ResetSettings(); }

  Player* Racer(const std::string& name) {
    engine::GameObject* o = eng.FindObjectByName(name);
    return o ? o->GetComponent<Player>() : nullptr;
  }

  engine::TemporaryDataDirectory data;
  engine::Engine eng;
  std::shared_ptr<const engine::ObjectTemplate> main, track;
};

// Speed after k drives from rest toward target T: T (1 - (1 - h)^k).
float Eased(float target, int drives) { return target * (1 - std::pow(1 - h, static_cast<float>(drives))); }

TEST_F(RaceScenario, AFullRaceOnRealContent) {
  ASSERT_EQ(eng.ActiveScene().name(), "Track");
  Player* human = Racer("Human");
  Player* blue = Racer("Blue");
  Player* green = Racer("Green");
  ASSERT_TRUE(human && blue && green);
  blue->GetComponent<AIPlayerController>()->SetSpline(eng.FindObjectByName("Blue Line")->GetComponent<engine::Spline>());
  green->GetComponent<AIPlayerController>()->SetSpline(eng.FindObjectByName("Green Line")->GetComponent<engine::Spline>());
  Finish* finish = eng.FindObjectByName("Finish")->GetComponent<Finish>();
  engine::GameObject* wallObject = eng.FindObjectByName("Wall");
  std::vector<engine::Rigidbody*> bricks;
  wallObject->GetComponentsInChildren<engine::Rigidbody>(bricks);
  ASSERT_EQ(bricks.size(), 12u);
  std::vector<glm::vec3> brickStart;
  for (auto* b : bricks) brickStart.push_back(b->position());

  // ---- what the race announces --------------------------------------------
  Seen seen;
  bool blueBrakedWhenHit = false, humanBrakedWhenHit = true;
  EventBus::Subscribe<PlayerStartedPlaying>([&](PlayerStartedPlaying&) { seen.push_back("PlayerStartedPlaying"); });
  EventBus::Subscribe<LevelStarted>([&](LevelStarted&) { seen.push_back("LevelStarted"); });
  EventBus::Subscribe<LevelWon>([&](LevelWon&) { seen.push_back("LevelWon"); });
  EventBus::Subscribe<LevelFailed>([&](LevelFailed&) { seen.push_back("LevelFailed"); });
  EventBus::Subscribe<PlayerBoosted>([&](PlayerBoosted& m) { seen.push_back("PlayerBoosted:" + NameOf(m.player)); });
  EventBus::Subscribe<ObstacleHit>([&](ObstacleHit& m) { seen.push_back("ObstacleHit:" + NameOf(m.player)); });
  EventBus::Subscribe<PlayerHit>([&](PlayerHit& m) {
    seen.push_back("PlayerHit:" + NameOf(m.player) + ">" + NameOf(m.other));
    // Both sides have reported once the second message arrives.
    blueBrakedWhenHit = blue->CurrentVehicle()->IsBraked();
    humanBrakedWhenHit = human->CurrentVehicle()->IsBraked();
  });
  EventBus::Subscribe<PlayerReachedFinish>([&](PlayerReachedFinish& m) {
    seen.push_back("PlayerReachedFinish:" + NameOf(m.player) + "@" + std::to_string(m.place));
  });
  auto count = [&](const std::string& what) { return std::count(seen.begin(), seen.end(), what); };

  // ---- the human's script: lane keeping with a swerve into Blue's lane ------
  int step = 0;
  const int startStep = 50;  // 1 s of zero input first
  bool boosted = false, bumped = false, blocked = false;
  auto* steering = eng.CreateObject("Joystick")->AddComponent<ScriptedSteering>();
  steering->controller = human->GetComponent<PlayerController>();
  steering->script = [&]() -> float {
    ++step;
    if (step < startStep) return 0;
    if (step == startStep) return 0.01f;
    boosted = boosted || human->CurrentVehicle()->NumBoosts() > 0;
    bumped = bumped || count("PlayerHit:Human>Blue") > 0;
    blocked = blocked || count("ObstacleHit:Human") > 0;
    const float z = human->transform().position().z;
    float lane = boosted && !bumped ? blue->transform().position().x : -6.0f;
    if (blocked && z < 102) lane = -3;  // round the obstacle it ran into
    return std::clamp((lane - human->transform().position().x) * 0.4f, -1.0f, 1.0f);
  };

  // ---- before the first non-zero input nothing moves ------------------------
  const glm::vec3 humanAt = human->transform().position(), blueAt = blue->transform().position(),
                  greenAt = green->transform().position();
  eng.RunFrames(startStep - 1);
  ASSERT_EQ(step, startStep - 1);
  for (auto [p, at] : {std::pair{human, humanAt}, {blue, blueAt}, {green, greenAt}}) {
    SCOPED_TRACE(p->gameObject().Name());
    EXPECT_EQ(p->CurrentVehicle()->Speed(), 0);
    EXPECT_NEAR(p->transform().position().x, at.x, 1e-4f);
    EXPECT_NEAR(p->transform().position().z, at.z, 1e-4f);
  }
  EXPECT_TRUE(seen.empty());

  // ---- the first input starts everybody; speeds follow the formulas ---------
  eng.RunFrames(1);
  EXPECT_EQ(seen, (Seen{"PlayerStartedPlaying", "LevelStarted"}));
  // Every racer has driven once, in the step of the start.
  for (Player* p : {human, blue, green})
    EXPECT_NEAR(p->CurrentVehicle()->Speed(), Eased(p->CurrentVehicle()->speed, 1), 1e-5f) << p->gameObject().Name();

  eng.RunFrames(99);  // 2 s of racing, 100 drives each
  std::vector<glm::vec3> from;
  for (Player* p : {human, blue, green}) from.push_back(p->transform().position());
  eng.RunFrames(50);  // drives 101..150
  int i = 0;
  for (Player* p : {human, blue, green}) {
    SCOPED_TRACE(p->gameObject().Name());
    Vehicle* v = p->CurrentVehicle();
    EXPECT_EQ(v->NumBoosts(), 0);
    EXPECT_NEAR(v->Speed(), Eased(v->speed, 150), 1e-3f * v->speed);
    // What the bodies really covered in that second against the formula
    // (constant speed along the heading: the path length is the speed).
    float formula = 0;
    for (int k = 101; k <= 150; ++k) formula += Eased(v->speed, k) * h;
    const glm::vec3 d = p->transform().position() - from[i++];
    const float covered = std::hypot(d.x, d.z);
    std::printf("[scenario] %s: covered %.4f units in 1 s (drives 101-150), formula %.4f, speed now %.4f of %.4f\n",
                p->gameObject().Name().c_str(), covered, formula, v->Speed(), v->speed);
    // Racers slide on the ground, so only the AI's one-drive lag (it drives
    // after the step) separates path and formula.
    EXPECT_NEAR(covered, formula, 0.003f * formula);
    EXPECT_GT(d.z, 0.99f * covered) << "along +z";
  }

  // ---- the rest of the race, until every racer has crossed the line ---------
  float boostRatio = 0;
  bool wallBrokenBefore = false;
  int brokenSteps = 0;
  for (int frame = 0; frame < 1500 && finish->Players().size() < 3; ++frame) {
    eng.RunFrames(1);
    Vehicle* v = human->CurrentVehicle();
    if (v->NumBoosts() == 1 && boostRatio == 0 && count("PlayerBoosted:Human") == 1) {
      const glm::vec3 vel = v->Body()->velocity();
      // The first boosted step: the body already moves at boostFactor x Speed.
      eng.RunFrames(1);
      const glm::vec3 after = v->Body()->velocity();
      boostRatio = std::hypot(after.x, after.z) / v->Speed();
      std::printf("[scenario] boosted: body %.4f units/s at Speed %.4f (ratio %.4f), before %.4f\n",
                  std::hypot(after.x, after.z), v->Speed(), boostRatio, std::hypot(vel.x, vel.z));
    }
    const bool broken = wallObject->GetComponent<Wall>() == nullptr;
    if (broken && !wallBrokenBefore) {
      int loose = 0;
      for (auto* b : bricks) loose += !b->isKinematic();
      EXPECT_EQ(loose, 12) << "every brick comes loose at once";
    }
    wallBrokenBefore = broken;
    brokenSteps += broken;
  }

  // Booster: one pass, one boost, one announcement.
  EXPECT_EQ(count("PlayerBoosted:Human"), 1);
  EXPECT_EQ(count("PlayerBoosted:Blue") + count("PlayerBoosted:Green"), 0);
  EXPECT_NEAR(boostRatio, human->CurrentVehicle()->BoostFactor(), 0.001f) << "the car's own boost factor";
  // The bump: both sides report, the AI was braked, the human not.
  EXPECT_EQ(count("PlayerHit:Human>Blue"), count("PlayerHit:Blue>Human"));
  EXPECT_GE(count("PlayerHit:Human>Blue"), 1);
  EXPECT_TRUE(blueBrakedWhenHit);
  EXPECT_FALSE(humanBrakedWhenHit);
  // The obstacle reported the human, who got past it.
  EXPECT_GE(count("ObstacleHit:Human"), 1);
  EXPECT_EQ(count("ObstacleHit:Blue") + count("ObstacleHit:Green"), 0);
  // The wall broke once, and its bricks scattered.
  EXPECT_GT(brokenSteps, 0);
  int moved = 0;
  for (std::size_t b = 0; b < bricks.size(); ++b) moved += glm::distance(bricks[b]->position(), brickStart[b]) > 0.5f;
  EXPECT_GE(moved, 4);

  // Finish: all three recorded in order; the human's place announced once,
  // after the level's result.
  if (finish->Players().size() != 3u) {
    for (Player* p : {human, blue, green}) {
      glm::vec3 at = p->transform().position();
      std::printf("[scenario] %s at (%.2f, %.2f, %.2f)\n", p->gameObject().Name().c_str(), at.x, at.y, at.z);
    }
    for (auto& s : seen) std::printf("[scenario]   %s\n", s.c_str());
  }
  ASSERT_EQ(finish->Players().size(), 3u);
  Seen order;
  for (auto& p : finish->Players()) order.push_back(NameOf(p));
  std::printf("[scenario] finish order: %s, %s, %s after %d steps\n", order[0].c_str(), order[1].c_str(),
              order[2].c_str(), step);
  const int place = static_cast<int>(std::find(order.begin(), order.end(), "Human") - order.begin());
  EXPECT_EQ(order, (Seen{"Blue", "Human", "Green"}));
  EXPECT_EQ(place, 1);
  const std::string reached = "PlayerReachedFinish:Human@" + std::to_string(place);
  ASSERT_EQ(count(reached), 1);
  // A loss: the level's won-then-failed pair comes right before the place.
  auto at = std::find(seen.begin(), seen.end(), reached);
  ASSERT_GE(at - seen.begin(), 2);
  EXPECT_EQ(*(at - 2), "LevelWon");
  EXPECT_EQ(*(at - 1), "LevelFailed");
  EXPECT_EQ(count("LevelWon"), 1);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.rfind("PlayerReachedFinish", 0) == 0; }), 1);
}

// Every template the race uses builds without a content error.
TEST(RaceContent, TemplatesAndColourSchemesLoadCleanly) {
  engine::content::LoadLayerSettings("layers.json");
  for (const char* path : {"templates/Racer.json", "templates/AIRacer.json", "templates/Booster.json",
                           "templates/Obstacle.json", "templates/Wall.json", "templates/Finish.json"}) {
    SCOPED_TRACE(path);
    std::vector<engine::ContentError> errors = engine::ObjectTemplate::Load(path)->Check();
    for (auto& e : errors) ADD_FAILURE() << e.what();
  }
}

}  // namespace
