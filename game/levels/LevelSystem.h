#pragma once
// Turns the saved stage into a level, loads that level's scene next to the
// main scene and makes it active, announces the level's life cycle on the
// event bus, and advances and saves the stage when a race ends. One per main
// scene; a level is left by loading the main scene again (Reload).
//
// Stage to level: the first levelScenes.size() stages play the levels in
// order; after that the list loops over levels loopBackIndex..n-1, each pass
// being one more variation. Without `loop` the stage stops at the last level;
// a saved stage already past it (a longer level list in an older version)
// plays the last level and is kept, never lowered.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/foundations/views/Singleton.h"
#include "game/foundations/views/View.h"
#include "game/levels/SceneReference.h"

class SaveGameLoaded;

class LevelSystem : public Singleton<LevelSystem>, public Orbek::Views::IViewable {
 public:
  // Called by the human driver on its first steering input: LevelStarted.
  void StartPlaying();
  // The player's racer finished first: LevelWon, then the stage advances.
  void Win();
  // Any other place: LevelWon, then LevelFailed (both with the same values),
  // then the stage advances if progressOnLose is set.
  void Lose();
  // Time scale back to 1, then the main scene in single mode.
  void Reload();

  int CurrentStage() const;
  int CurrentLevelIndex() const;
  int CurrentLevelVariation() const;
  engine::Scene CurrentScene() const { return currentScene; }
  const std::vector<std::string>& Levels() const { return levels; }

  // s < n: index s, variation 0; beyond: b + (s - b) mod (n - b) and
  // (s - b) div (n - b), truncating toward zero. A loop-back index outside
  // 0..n-1 is taken as the nearest valid one; with no levels the index is -1.
  static int CalcLevelIndex(int stage, int levelCount, int loopBackIndex);
  static int CalcLevelVariation(int stage, int levelCount, int loopBackIndex);
  // File name without folder and extension: "scenes/Track01.scene.json" is "Track01".
  static std::string GetNameOfScene(const SceneReference& sceneReference);

  void OnCreate() override;
  void OnDestroy() override;

  static void Describe(engine::TypeBuilder<LevelSystem>& t);

 private:
  void Progress();
  bool PastTheEndWithoutLoop() const;
  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  void ReceiveSaveGameLoaded(SaveGameLoaded& message);

  SceneReference mainScene;                // loaded by Reload
  std::vector<SceneReference> levelScenes; // in play order; not empty
  bool loop = false;
  int loopBackIndex = 0;                   // 0 <= loopBackIndex < levelScenes.size() when looping
  bool progressOnLose = false;             // a lost race also advances the stage

  std::vector<std::string> levels;         // names of levelScenes, same order
  engine::Scene currentScene;              // invalid until this main scene's level has loaded
  engine::ListenerToken sceneLoadedToken = 0;
};
