#pragma once
// A main scene's systems and a level's racers, built in code: a human racer
// (Player + PlayerController), AI racers (Player + AIPlayerController), each
// with a Vehicle below it, and a finish line. Level messages are sent by
// hand, as the level system would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/SaveGameSystem.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/Vehicle.h"
#include "game/track/Finish.h"
#include "game/track/PlayerReachedFinish.h"

namespace standingtest {

struct StandingFixture : ::testing::Test {
  StandingFixture() {
    engine::Input::Reset();
    eng.SetFixedFrameTime(0.02f);
  }
  ~StandingFixture() override { engine::Input::Reset(); }

  // The main scene's save game and level system (one level, so the stage maps).
  void MainSystems(int stage = 0) {
    Spawn(R"({"objects": [{"name": "Main", "children": [
        {"name": "Save Game System", "components": [{"type": "SaveGameSystem"}]},
        {"name": "Level System", "components": [{"type": "LevelSystem", "mainScene": "Main",
                                                  "levelScenes": ["Track01"]}]}]}]})");
    SaveGameSystem::Data().currentStage = stage;
  }

  engine::GameObject* Spawn(const std::string& json) {
    auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(json), "test.json");
    return eng.Spawn(*tmpl);
  }

  Player* Racer(const std::string& name, float z, bool human) {
    engine::GameObject* o;
    {
      engine::Engine::CreationBatch batch(eng);
      o = eng.CreateObject(name);
      o->transform().SetPosition({0, 0, z});
      eng.CreateObject(name + " Vehicle", &o->transform())->AddComponent<Vehicle>();
      o->AddComponent<Player>();
      if (human) o->AddComponent<PlayerController>();
      else o->AddComponent<AIPlayerController>();
    }
    return o->GetComponent<Player>();
  }
  Player* Human(float z) { return Racer("Human", z, true); }
  Player* AI(float z, const std::string& name = "AI") { return Racer(name, z, false); }
  Finish* FinishAt(float z) {
    engine::GameObject* o = eng.CreateObject("Finish");
    o->transform().SetPosition({0, 0, z});
    return o->AddComponent<Finish>();
  }
  static void MoveTo(Player* racer, float z) { racer->transform().SetPosition({0, 0, z}); }

  static void Loaded(int stage = 0) { EventBus::Send(std::make_shared<LevelLoaded>("Track01", stage, 0, 0)); }
  static void Started() { EventBus::Send(std::make_shared<LevelStarted>("Track01", 0, 0, 0)); }
  static void Won(int stage = 0) { EventBus::Send(std::make_shared<LevelWon>("Track01", stage, 0, 0)); }
  static void Failed(int stage = 0) { EventBus::Send(std::make_shared<LevelFailed>("Track01", stage, 0, 0)); }
  static void ReachedFinish(Player* human, int place) {
    EventBus::Send(std::make_shared<PlayerReachedFinish>(nullptr, human, place));
  }

  engine::Log::Capture log;  // racers without colours warn; tests look at the lines they care about
  engine::Engine eng;
};

}  // namespace standingtest
