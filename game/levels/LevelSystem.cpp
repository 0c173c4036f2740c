#include "game/levels/LevelSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/content/BuildList.h"
#include "engine/content/Content.h"
#include "engine/content/ContentChecks.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/SaveGameLoaded.h"
#include "game/levels/SaveGameSystem.h"

RACER_REGISTER_COMPONENT(LevelSystem);

void LevelSystem::Describe(engine::TypeBuilder<LevelSystem>& t) {
  t.Field("mainScene", &LevelSystem::mainScene)
      .Field("levelScenes", &LevelSystem::levelScenes)
      .Field("loop", &LevelSystem::loop)
      .Field("loopBackIndex", &LevelSystem::loopBackIndex)
      .Field("progressOnLose", &LevelSystem::progressOnLose)
      .Method("StartPlaying", &LevelSystem::StartPlaying)
      .Method("Win", &LevelSystem::Win)
      .Method("Lose", &LevelSystem::Lose)
      .Method("Reload", &LevelSystem::Reload);
}

namespace {

// Settings the level flow relies on, reported by the content check.
void CheckLevelSystem(const engine::content::ComponentSite& site) {
  const engine::Json& f = site.fields;
  if (!f.contains("mainScene") || f["mainScene"].is_null()) site.Report("mainScene", "not set: the main scene could not be reloaded");
  const engine::Json* levels = f.contains("levelScenes") ? &f["levelScenes"] : nullptr;
  if (!levels || (levels->is_array() && levels->empty())) {
    site.Report("levelScenes", "needs at least one level scene");
    return;
  }
  if (!levels->is_array()) return;  // the field's own reader has said so
  const auto& build = engine::content::KnownBuildList();
  for (std::size_t i = 0; i < levels->size(); ++i) {
    const engine::Json& l = (*levels)[i];
    if (!l.is_string()) continue;
    for (std::size_t b = 0; b < build.size() && b < 2; ++b)
      if (build[b].path == l.get<std::string>() || build[b].name == l.get<std::string>())
        site.Report("levelScenes[" + std::to_string(i) + "]",
                    "'" + l.get<std::string>() + "' is the " + (b == 0 ? "start-up" : "main") + " scene, not a level");
  }
  const bool loop = f.contains("loop") && f["loop"].is_boolean() && f["loop"].get<bool>();
  const int count = static_cast<int>(levels->size());
  int b = 0;
  if (loop && f.contains("loopBackIndex") && engine::JsonToNumber(f["loopBackIndex"], b)) {
    if (b < 0 || b >= count)
      site.Report("loopBackIndex", fmt::format("{} is outside the {} level scenes (0..{})", b, count, count - 1));
  }
}

void CheckMainScene(const engine::content::SceneSite& site) {
  if (site.buildIndex != 1) return;
  const std::size_t found = site.Components("LevelSystem").size();
  if (found != 1) site.Report(fmt::format("the main scene needs one LevelSystem (it has {})", found));
}

const bool kLevelChecks = [] {
  engine::content::AddComponentCheck("LevelSystem", CheckLevelSystem);
  engine::content::AddSceneCheck(CheckMainScene);
  return true;
}();

}  // namespace

int LevelSystem::CalcLevelIndex(int stage, int levelCount, int loopBackIndex) {
  if (levelCount <= 0) return -1;
  if (stage < levelCount) return stage;
  const int b = std::clamp(loopBackIndex, 0, std::max(levelCount - 1, 0));
  return b + (stage - b) % (levelCount - b);
}

int LevelSystem::CalcLevelVariation(int stage, int levelCount, int loopBackIndex) {
  if (levelCount <= 0 || stage < levelCount) return 0;
  const int b = std::clamp(loopBackIndex, 0, std::max(levelCount - 1, 0));
  return (stage - b) / (levelCount - b);
}

std::string LevelSystem::GetNameOfScene(const SceneReference& sceneReference) {
  return engine::content::SceneNameOfPath(sceneReference.ScenePath());
}

int LevelSystem::CurrentStage() const { return SaveGameSystem::Data().currentStage; }
// Without looping, a stage at or past the end plays the last level. Progress
// never takes a player there, but a save from a longer level list (an update
// that dropped levels) does, and the looping formula would pick a level from
// the middle of the list.
bool LevelSystem::PastTheEndWithoutLoop() const {
  return !loop && !levels.empty() && CurrentStage() >= static_cast<int>(levels.size());
}
int LevelSystem::CurrentLevelIndex() const {
  if (PastTheEndWithoutLoop()) return static_cast<int>(levels.size()) - 1;
  return CalcLevelIndex(CurrentStage(), static_cast<int>(levels.size()), loopBackIndex);
}
int LevelSystem::CurrentLevelVariation() const {
  if (PastTheEndWithoutLoop()) return 0;
  return CalcLevelVariation(CurrentStage(), static_cast<int>(levels.size()), loopBackIndex);
}

void LevelSystem::OnCreate() {
  levels.clear();
  for (const SceneReference& s : levelScenes) levels.push_back(GetNameOfScene(s));
  sceneLoadedToken = engine::Engine::Current().sceneLoaded.Add(
      [this](engine::Scene scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
  EventBus::Subscribe<SaveGameLoaded>(this, [this](SaveGameLoaded& m) { ReceiveSaveGameLoaded(m); });
}

void LevelSystem::OnDestroy() {
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->sceneLoaded.Remove(sceneLoadedToken);
}

void LevelSystem::ReceiveSaveGameLoaded(SaveGameLoaded&) {
  if (currentScene.IsValid()) Reload();
  const int count = static_cast<int>(levels.size());
  int index = CurrentLevelIndex();
  // A damaged or hand-edited save (a negative stage, say) must not leave the
  // player without a level: start over from the first stage. The record is
  // corrected in memory and written with the next advance.
  if ((index < 0 || index >= count) && count > 0) {
    engine::Log::Warningf("Stage {} has no level among the {} levels; playing stage 0's level instead",
                          CurrentStage(), count);
    SaveGameSystem::Data().currentStage = 0;
    index = CurrentLevelIndex();
  }
  if (index < 0 || index >= count)
    throw engine::ArgumentOutOfRangeError(
        fmt::format("No level for stage {}: level index {} of {} levels", CurrentStage(), index, count), "index");
  engine::Engine::Current().LoadScene(levels[static_cast<std::size_t>(index)], engine::LoadSceneMode::Additive);
}

void LevelSystem::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode) {
  if (scene.buildIndex() == 1) return;
  const std::string name = scene.name();
  if (std::find(levels.begin(), levels.end(), name) == levels.end()) {
    Reload();
    return;
  }
  currentScene = scene;
  OnChanged.Invoke();
  engine::Engine::Current().SetActiveScene(currentScene);
  EventBus::Send(std::make_shared<LevelLoaded>(name, CurrentStage(), CurrentLevelIndex(), CurrentLevelVariation()));
}

void LevelSystem::StartPlaying() {
  EventBus::Send(
      std::make_shared<LevelStarted>(currentScene.name(), CurrentStage(), CurrentLevelIndex(), CurrentLevelVariation()));
}

void LevelSystem::Win() {
  EventBus::Send(
      std::make_shared<LevelWon>(currentScene.name(), CurrentStage(), CurrentLevelIndex(), CurrentLevelVariation()));
  Progress();
}

void LevelSystem::Lose() {
  // A lost race announces a win first: the unlock screen and every
  // level-ended listener count each race, won or not.
  EventBus::Send(
      std::make_shared<LevelWon>(currentScene.name(), CurrentStage(), CurrentLevelIndex(), CurrentLevelVariation()));
  EventBus::Send(
      std::make_shared<LevelFailed>(currentScene.name(), CurrentStage(), CurrentLevelIndex(), CurrentLevelVariation()));
  if (progressOnLose) Progress();
}

void LevelSystem::Progress() {
  // The stage is a 32-bit count: at its largest it stays there.
  const int stage = CurrentStage();
  int next = stage < std::numeric_limits<int>::max() ? stage + 1 : stage;
  // Without looping the stage stops at the last level, but a stage already
  // past it is kept: progress is never taken away.
  if (!loop) next = std::max({0, stage, std::min(next, static_cast<int>(levels.size()) - 1)});
  SaveGameSystem::Data().currentStage = next;
  SaveGameSystem::Save();
}

void LevelSystem::Reload() {
  engine::Time::SetTimeScale(1);
  engine::Engine::Current().LoadScene(mainScene.Path("mainScene"), engine::LoadSceneMode::Single);
}
