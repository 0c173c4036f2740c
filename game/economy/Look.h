#pragma once
// A look for the player's racer, one per unlock item: the item's picture
// (the same sprite the unlock program shows), what the item is called and
// the two colours the racer wears with it. A data asset under looks/:
//
//   {"name": "Sunset Paint", "item": "sprites/unlocks/SunsetPaint.json",
//    "color1": "#ff7b2e", "color2": "#4a2a6a"}
//
// A look is known by its file's name ("SunsetPaint"), which is what the
// settings keep; the name is only ever matched against the looks the game
// has, never turned into a path.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"
#include "game/race/ColorScheme.h"

struct Look {
  std::string id;    // the file's name without folder and extension: "SunsetPaint"
  std::string name;  // what the player reads: "Sunset Paint"
  std::shared_ptr<const engine::Sprite> item;
  std::shared_ptr<const ColorScheme> colors;

  static std::shared_ptr<Look> FromJson(const engine::Json& json, const std::string& path);
};

using LookList = std::vector<std::shared_ptr<const Look>>;
using UnlockProgram = std::vector<std::shared_ptr<const engine::Sprite>>;

namespace Looks {

// The looks whose items the unlock program has given before `stage`: entry
// s of the program is unlocked once the player's stage is past s. In the
// program's order; looks whose item the program never gives are left out.
LookList Unlocked(const UnlockProgram& program, const LookList& looks, int stage);
// The look among `looks` whose item is `item`; null for none.
std::shared_ptr<const Look> ForItem(const LookList& looks, const std::shared_ptr<const engine::Sprite>& item);
// The look called `id` among `looks`; null (the racer's own colours) for ""
// or a name that is not there (a look not unlocked, a file edited by hand).
std::shared_ptr<const Look> Find(const LookList& looks, const std::string& id);
// The stage whose race unlocks `look`'s item: -1 if the program never gives it.
int UnlockStage(const UnlockProgram& program, const Look& look);

}  // namespace Looks
