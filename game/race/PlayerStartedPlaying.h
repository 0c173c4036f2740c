#pragma once
// Sent once, on the human's first non-zero steering input: every racer may
// drive from now on and every AI driver starts its loop.
#include "engine/core/Object.h"
#include "game/foundations/eventbus/Message.h"

class PlayerController;

class PlayerStartedPlaying : public Message {
 public:
  explicit PlayerStartedPlaying(PlayerController* playerController);

  engine::Ref<PlayerController> playerController;  // whose input started the race
};
