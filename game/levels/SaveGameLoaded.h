#pragma once
// Sent once per main scene, when the save game has been read before the
// save-game system's first frame. An explicit Load or Reset later sends
// nothing, so listeners keep the record they were given.
#include <memory>

#include "game/foundations/eventbus/Message.h"
#include "game/levels/SaveFileData.h"

class SaveGameLoaded : public Message {
 public:
  explicit SaveGameLoaded(std::shared_ptr<SaveFileData> data) : saveGameData(std::move(data)) {}

  // The record just loaded: the very object SaveGameSystem::Data() returns,
  // shared so that a listener never holds a dangling record.
  std::shared_ptr<SaveFileData> saveGameData;
};
