#pragma once
// For a card that covers the 3D scene (a dimmed results screen, an advert):
// while one is active, the scene under the UI is drawn once and kept as it
// was, whatever goes on moving in it, and only the UI is drawn over the
// kept picture. A card whose backdrop hides the scene, or dims it to a
// setting, then costs what its own UI costs. In content:
//
//   { "name": "Dim", "components": [ {"type": "UiImage", ...}, {"type": "SceneHold"} ] }
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class SceneHold final : public Component {
 public:
  ~SceneHold() override;
  void OnEnable() override;
  void OnDisable() override;

  // Some hold is active.
  static bool Any() { return active_ > 0; }

  static void Describe(TypeBuilder<SceneHold>&) {}

 private:
  bool counted_ = false;
  static inline int active_ = 0;
};

}  // namespace engine
