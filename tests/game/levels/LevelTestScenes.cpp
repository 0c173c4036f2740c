/*
 * Builds the scenes of the level tests and records the level messages sent in them. Set and
 * SetMain turn JSON into templates kept by scene name, and Install gives the engine a build list
 * and a resolver that looks templates up when a scene is asked for. A recorder placed in the main
 * scene appends to a static list, so the record goes on when a reload replaces the recorder.
 */
#include "game/levels/LevelTestScenes.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "game/foundations/eventbus/EventBus.h"

namespace level_test {

RACER_REGISTER_COMPONENT(LevelRecorder);

std::vector<Seen>& Recorded() {
  static std::vector<Seen> seen;
  return seen;
}

void LevelRecorder::OnCreate() {
  // One subscription to the base type receives the derived messages too, and the casts find out
  // which it was. A kind not listed becomes "other", so it fails a comparison instead of going
  // unnoticed.
  EventBus::Subscribe<LevelMessage>(this, [](LevelMessage& m) {
    std::string kind = dynamic_cast<LevelFailed*>(&m)    ? "LevelFailed"
                       : dynamic_cast<LevelWon*>(&m)     ? "LevelWon"
                       : dynamic_cast<LevelStarted*>(&m) ? "LevelStarted"
                       : dynamic_cast<LevelLoaded*>(&m)  ? "LevelLoaded"
                                                         : "other";
    Recorded().push_back({kind, m.logMessage, m.levelName, m.stage, m.levelIndex, m.levelVariation});
  });
}

// Must give the same path that Install builds for "L" plus the number, or the level system would
// name a scene that is not in the build list.
std::string LevelPath(int i) { return fmt::format("scenes/L{}.scene.json", i); }

void TestScenes::Set(const std::string& name, const std::string& objects) {
  templates_[name] = engine::ObjectTemplate::FromJson(engine::Json::parse("{\"objects\": " + objects + "}"),
                                                      "scenes/" + name + ".scene.json");
}

void TestScenes::SetMain(const MainSettings& s) {
  engine::Json levels = engine::Json::array();
  for (int i = 0; i < s.levels; ++i) levels.push_back(LevelPath(i));
  engine::Json system = {{"type", "LevelSystem"},
                         {"levelScenes", levels},
                         {"loop", s.loop},
                         {"loopBackIndex", s.loopBackIndex},
                         {"progressOnLose", s.progressOnLose}};
  // When switched off, the key is left out altogether, so the component keeps its own default.
  if (s.withMainScene) system["mainScene"] = "scenes/Main.scene.json";
  engine::Json objects = engine::Json::array({
      {{"name", "Event Bus"}, {"components", {{{"type", "EventBus"}}}}},
      {{"name", "Save Game"}, {"components", {{{"type", "SaveGameSystem"}}}}},
      {{"name", "Level System"}, {"components", {system}}},
      {{"name", "Recorder"}, {"components", {{{"type", "LevelRecorder"}}}}},
  });
  Set("Main", objects.dump());
}

void TestScenes::Install(int levels) {
  std::vector<engine::BuildEntry> build;
  std::vector<std::string> names = {"Boot", "Main"};
  for (int i = 0; i < levels; ++i) names.push_back(fmt::format("L{}", i));
  names.push_back("Stray");
  for (const std::string& n : names) build.push_back({n, "scenes/" + n + ".scene.json"});
  eng_.SetBuildList(build);
  // The resolver keeps a pointer to this object, so the object must live as long as scenes are
  // loaded. Templates set after Install are still found.
  eng_.SetSceneResolver([this](const engine::BuildEntry& entry) {
    if (auto it = templates_.find(entry.name); it != templates_.end()) return engine::SceneSource{it->second, {}};
    // An empty scene, with one object to tell its loads apart.
    return engine::SceneSource{nullptr, [name = entry.name](engine::Scene) {
                                 engine::Engine::Current().CreateObject(name + " marker");
                               }};
  });
}

}  // namespace level_test
