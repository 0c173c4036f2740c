#pragma once
// The garage, opened from the pause screen: a slot for the racer's own
// colours and one for every unlock item, each item a look for the player's
// racer. The items the unlock program gave before the current stage can be
// worn; the others show what it takes to win them and cannot be chosen.
//
// The choice is kept with the settings ("look") and worn at once, by every
// vehicle a gate swaps in, and from the start of every level after. A
// chosen look that is no longer there to wear (a name the game does not
// know, an item not unlocked on this save) leaves the racer in its own
// colours and the choice on the file as it is, so a save that catches up
// gets the look back.
//
// The component stays on an object that is always there (the pause menu's)
// so it dresses the racer of every level; `window` is what opens and
// closes. The slots are built under `slots`, in rows of three.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "game/economy/Look.h"

class Player;
class UnlockView;
struct ColorScheme;
namespace engine {
class UiButton;
class UiImage;
class UiLabel;
}  // namespace engine

class Garage : public engine::Component {
 public:
  engine::Ref<UnlockView> unlockView;           // its unlock program says which items the player has
  LookList looks;                               // what each item gives
  std::shared_ptr<const ColorScheme> ownColors;  // the racer's own colours, for its slot's swatch
  engine::Ref<engine::GameObject> window;        // shown while open
  engine::Ref<engine::GameObject> slots;         // where the slots go
  engine::Ref<engine::UiLabel> caption;          // optional: the look being worn

  // Shows the window with the looks as they stand now.
  void Open();
  void Close();
  bool IsOpen() const;

  // Wears the look called `id` ("" for the racer's own colours) and keeps
  // the choice. A look that is not unlocked (or not there) is refused:
  // false, and nothing changes.
  bool Choose(const std::string& id);
  // The looks the player has, at the saved stage.
  LookList Unlocked() const;
  // What the racer wears: the chosen look if it is unlocked, else null
  // (its own colours).
  std::shared_ptr<const Look> Worn() const;
  // The slot buttons in order: own colours first, then the program's items.
  const std::vector<engine::Ref<engine::UiButton>>& SlotButtons() const { return slotButtons_; }

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<Garage>& t);

 private:
  struct Slot {
    std::string id;  // "" for the own colours
    engine::Ref<engine::UiImage> frame;
    engine::Ref<engine::GameObject> lock;
    engine::Ref<engine::GameObject> name;  // hidden under the lock, which says what it takes instead
  };
  const std::vector<std::shared_ptr<const engine::Sprite>>& Program() const;
  void BuildSlots();
  void Refresh();
  // The human racer of the level in play, dressed in what it should wear.
  void Dress();

  std::vector<Slot> slots_;
  std::vector<engine::Ref<engine::UiButton>> slotButtons_;
  engine::Ref<Player> dressed_;
  std::shared_ptr<const ColorScheme> racerColors_;  // what the dressed racer came with
};
