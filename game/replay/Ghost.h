#pragma once
// The ghost of the player's best run on a level: a translucent copy of the
// racer it drove, following the recorded path (a position and a vehicle
// kind per physics step) from the moment this race starts, under a name tag
// "Best". It is only a picture: no collider, no body, no racer component,
// no random draw, so nothing in the race can touch it or tell it is there.
// Past the end of its path it waits a moment at the line and goes.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "game/replay/Replay.h"

class Ghost : public engine::Component {
 public:
  static constexpr const char* tagText = "Best";
  static constexpr const char* objectName = "Ghost";

  // A ghost of `best` in the active scene (the level just loaded).
  static Ghost* Spawn(engine::Engine& engine, std::shared_ptr<const Replay> best);

  // The recorded pose shown now: the path's index (-1 before the race) and
  // the kind it drives.
  int ShownStep() const { return shownStep_; }
  const std::string& ShownKind() const { return shownKind_; }

  void OnCreate() override;
  void OnLateFrame() override;

  static void Describe(engine::TypeBuilder<Ghost>&) {}

 private:
  void ShowKind(std::uint8_t kind);
  void Place(float index);

  std::shared_ptr<const Replay> best_;
  std::shared_ptr<engine::Material> material_;
  engine::Ref<engine::GameObject> look_;  // the vehicle's meshes, swapped with the kind
  long long startCount_ = -1;  // the engine's step count as this race started
  int shownStep_ = -1;
  int kindShown_ = -1;
  std::string shownKind_;
  float yaw_ = 0.0f;
};
