#pragma once
// Scenes for level-flow tests, as content would describe them: a build list
// of "Boot", "Main", the levels "L0".."L{n-1}" and "Stray" (a scene that is no
// level), with the scenes' objects given as JSON.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "game/levels/LevelMessages.h"

namespace level_test {

// What a LevelRecorder in the main scene saw, across reloads.
struct Seen {
  std::string kind;  // "LevelLoaded", "LevelStarted", "LevelWon", "LevelFailed"
  std::string text;
  std::string levelName;
  int stage, levelIndex, levelVariation;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen>& Recorded();

// Subscribes to every level message at creation, as the game's listeners do.
class LevelRecorder : public engine::Component {
 public:
  void OnCreate() override;
};

struct MainSettings {
  int levels = 3;
  bool loop = true;
  int loopBackIndex = 0;
  bool progressOnLose = false;
  bool withMainScene = true;  // false: "mainScene" left unset
};

class TestScenes {
 public:
  explicit TestScenes(engine::Engine& e) : eng_(e) {}

  // `objects` is the JSON list of the scene's objects.
  void Set(const std::string& name, const std::string& objects);
  // The main scene: event bus, save game, level system and a recorder.
  void SetMain(const MainSettings& s);
  // Build list Boot, Main, L0..L{levels-1}, Stray; unset scenes are empty.
  void Install(int levels);

 private:
  engine::Engine& eng_;
  std::map<std::string, std::shared_ptr<const engine::ObjectTemplate>> templates_;
};

std::string LevelPath(int i);  // "scenes/L{i}.scene.json"

}  // namespace level_test
