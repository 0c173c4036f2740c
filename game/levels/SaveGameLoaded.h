#pragma once
// Sent once the save game has been read (before the save-game system's first
// frame), and after every explicit Load.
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
