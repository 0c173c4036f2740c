#pragma once
// A loaded scene, seen through a small handle. A handle stays comparable after
// its scene is unloaded; it then reads as invalid.
#include <string>
#include <vector>

namespace engine {

class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

struct BuildEntry {
  std::string name;  // "Track01"
  std::string path;  // "scenes/Track01.scene.json"
};

class Scene {
 public:
  Scene() = default;
  explicit Scene(int handle) : handle_(handle) {}

  bool IsValid() const;
  std::string name() const;
  std::string path() const;
  int buildIndex() const;  // -1 when the scene is not in the build list
  int handle() const { return handle_; }
  std::vector<GameObject*> GetRootGameObjects() const;

  friend bool operator==(const Scene&, const Scene&) = default;

 private:
  int handle_ = 0;
};

}  // namespace engine
