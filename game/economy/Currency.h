#pragma once
// One currency of the game's economy, a data asset that content names by
// path ("currencies/Coin.json"); currencies are told apart by identity, so
// two files with the same label are two currencies.
//
//   {"label": "Coins", "keshSpriteIndex": 0, "icon": "sprites/Coin.json"}
//
// keshSpriteIndex is the currency's glyph in the sprite sheet of the labels
// that show it ("<sprite=0> 15"); icon is its picture for image views and
// the icon that flies to the counter.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Registry.h"

namespace engine {
class Sprite;
}

class Currency {
 public:
  Currency() = default;
  Currency(std::string label, std::int32_t keshSpriteIndex, std::shared_ptr<const engine::Sprite> icon = nullptr)
      : label(std::move(label)), keshSpriteIndex(keshSpriteIndex), icon(std::move(icon)) {}

  const std::string& Label() const { return label; }
  std::int32_t KeshSpriteIndex() const { return keshSpriteIndex; }
  const std::shared_ptr<const engine::Sprite>& Icon() const { return icon; }

  // Bad files are a ContentError naming the file and the key.
  static std::shared_ptr<Currency> FromJson(const engine::Json& json, const std::string& path);

 private:
  std::string label;
  std::int32_t keshSpriteIndex = 0;
  std::shared_ptr<const engine::Sprite> icon;
};
