#pragma once
// A small race world for the race and track tests: the main scene with the
// real event bus, save game and level system, a level scene made active by
// the level system, racers built from a template made in code (as content
// would build them) and a recorder of the race's bus messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/PlayerHit.h"
#include "game/race/PlayerStartedPlaying.h"
#include "game/race/Vehicle.h"
#include "game/track/ObstacleHit.h"
#include "game/track/PlayerBoosted.h"
#include "game/track/PlayerReachedFinish.h"

namespace racetest {

enum class Driver { Human, AI };

inline std::string NameOf(const engine::Ref<Player>& p) { return p ? p->gameObject().Name() : "?"; }

class RaceTest : public ::testing::Test {
 protected:
  RaceTest() {
    eng.SetFixedFrameTime(0.02f);
    engine::Physics::ResetSettings();
    engine::Physics::SetGravity({0, 0, 0});
    InstallScenes();
    eng.LoadScene("Main");
    for (int i = 0; i < 5 && eng.ActiveScene().name() != "Track"; ++i) eng.RunFrames(1);
    EXPECT_EQ(eng.ActiveScene().name(), "Track") << "the level system did not make the level active";
    Record();
  }
  ~RaceTest() override { engine::Physics::ResetSettings(); }

  // A racer: body (no gravity, rotations frozen) with Player and its driver
  // (the human's tagged "Player", as the racer template has it),
  // "Vehicles" parent, and one vehicle "Car" with a box collider and a
  // two-tone renderer. Extra fields go to the Vehicle and the Player.
  Player* Racer(const std::string& name, glm::vec3 position, Driver driver, engine::Json vehicle = engine::Json::object(),
                engine::Json player = engine::Json::object()) {
    engine::ObjectTemplate t;
    t.path = "test racer " + name;
    engine::ObjectDesc& root = t.Root(name);
    root.Id("racer");
    root.With("Rigidbody", {{"useGravity", false}, {"constraints", "FreezeRotation"}});
    engine::Json playerFields = {{"vehicleParent", {{"ref", "vehicles"}}}, {"colorScheme", "colors/red.json"}};
    if (player.is_object()) playerFields.update(player);
    root.With("Player", playerFields);
    if (driver == Driver::Human) root.With("PlayerController").With("PlayerIdentifier").tag = "Player";
    else root.With("AIPlayerController");
    engine::ObjectDesc& vehicles = root.Child("Vehicles").Id("vehicles");
    vehicles.Child("Car").Id("car") = VehicleDesc("Car", vehicle);
    return eng.Spawn(t, position, glm::quat(1, 0, 0, 0))->GetComponent<Player>();
  }

  // A vehicle object as a template of its own, for switches.
  static engine::ObjectDesc VehicleDesc(const std::string& name, engine::Json vehicle = engine::Json::object()) {
    engine::ObjectDesc s;
    s.name = name;
    s.id = "vehicle";
    engine::Json fields = {{"renderers", {{{"ref", "vehicle"}}}}};
    if (vehicle.is_object()) fields.update(vehicle);
    s.With("BoxCollider", {{"size", {1, 1, 2}}})
        .With("MeshRenderer", {{"mesh", "box"}, {"sharedMaterials", {"materials/RacerBody.json"}}})
        .With("Vehicle", fields);
    return s;
  }
  static VehicleTemplate VehicleTemplateOf(const std::string& name, engine::Json vehicle = engine::Json::object()) {
    auto t = std::make_shared<engine::ObjectTemplate>();
    t->path = "test vehicle " + name;
    t->roots.push_back(VehicleDesc(name, vehicle));
    return t;
  }

  // A body without a Player: a box that may be dynamic or kinematic.
  engine::Rigidbody* Crate(const std::string& name, glm::vec3 position) {
    engine::GameObject* o = eng.CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<engine::BoxCollider>();
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    return rb;
  }

  static engine::Collider& ColliderOf(Player* p) { return *p->CurrentVehicle()->GetComponent<engine::Collider>(); }

  void Steps(int n) { eng.RunFrames(n); }

  // Bus messages of the race as "Kind:detail", in the order sent.
  std::vector<std::string> seen;

  engine::TemporaryDataDirectory data;
  engine::Engine eng;

 private:
  void InstallScenes() {
    eng.SetBuildList({{"Boot", "scenes/Boot.scene.json"},
                      {"Main", "scenes/Main.scene.json"},
                      {"Track", "scenes/Track.scene.json"}});
    engine::Json objects = engine::Json::array({
        {{"name", "Event Bus"}, {"components", {{{"type", "EventBus"}}}}},
        {{"name", "Save Game"}, {"components", {{{"type", "SaveGameSystem"}}}}},
        {{"name", "Level System"},
         {"components", {{{"type", "LevelSystem"}, {"levelScenes", {"scenes/Track.scene.json"}}}}}},
    });
    mainScene = engine::ObjectTemplate::FromJson({{"objects", objects}}, "scenes/Main.scene.json");
    eng.SetSceneResolver([this](const engine::BuildEntry& entry) {
      if (entry.name == "Main") return engine::SceneSource{mainScene, {}};
      return engine::SceneSource{nullptr, [](engine::Scene) {}};
    });
  }

  template <class T>
  void On(std::function<std::string(T&)> describe) {
    EventBus::Subscribe<T>([this, describe](T& m) { seen.push_back(describe(m)); });
  }
  void Record() {
    On<PlayerStartedPlaying>([](PlayerStartedPlaying& m) {
      return "PlayerStartedPlaying:" + (m.playerController ? m.playerController->gameObject().Name() : "?");
    });
    On<PlayerHit>([](PlayerHit& m) { return "PlayerHit:" + NameOf(m.player) + ">" + NameOf(m.other); });
    On<LevelStarted>([](LevelStarted&) { return std::string("LevelStarted"); });
    On<LevelWon>([](LevelWon&) { return std::string("LevelWon"); });
    On<LevelFailed>([](LevelFailed&) { return std::string("LevelFailed"); });
    On<PlayerBoosted>([](PlayerBoosted& m) { return "PlayerBoosted:" + NameOf(m.player); });
    On<ObstacleHit>([](ObstacleHit& m) { return "ObstacleHit:" + NameOf(m.player); });
    On<PlayerReachedFinish>([](PlayerReachedFinish& m) {
      return "PlayerReachedFinish:" + NameOf(m.player) + "@" + std::to_string(m.place);
    });
  }

  std::shared_ptr<const engine::ObjectTemplate> mainScene;
};

}  // namespace racetest
