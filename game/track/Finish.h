#pragma once
// The finish line (on an object with a trigger volume). It records racers
// in the order they cross; when the human player's racer crosses it calls
// the level system's Win (first) or Lose (any other place) and then
// announces PlayerReachedFinish with the place. A racer is recorded once,
// however many of its colliders touch the line, however often.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class Player;

class Finish : public engine::Component {
 public:
  // In crossing order; racers destroyed since read as absent.
  const std::vector<engine::Ref<Player>>& Players() const { return players; }

  void OnTriggerBegin(engine::Collider& other) override;

 private:
  std::vector<engine::Ref<Player>> players;
};
