#pragma once
// The unlock screen after a race: a picture of the next unlockable fills up
// and a percentage counts up to how far this race brought it; at 100 % the
// item is unlocked. The unlock program is `unlocks`, indexed by stage: entry
// s is the item a race at stage s completes, an empty entry a stage that
// only moves the bar. Nothing is saved: the progress comes from the stage
// of each level-won message (a lost race sends one too, so it moves the bar
// as a win at the same stage would).
//
//   unlocks = [-, -, A, -, B]: stage 0 fills A to 1/3, stage 1 to 2/3,
//   stage 2 unlocks A; stage 3 fills B to 1/2, stage 4 unlocks B; stage 5
//   and later leave the screen as it was.
//
// Every item is a look for the player's racer (`looks`, matched by picture):
// `itemName` says which one is on its way, and once it is unlocked the
// garage on the pause screen offers it.
//
// The win screen's continue calls ShowIfHasProgress. The continue button
// here (or the win screen's, when there is nothing to show) asks for an
// interstitial and, whatever becomes of it, reloads the main scene for the
// next level.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "game/foundations/tasks/Task.h"
#include "game/economy/Look.h"
#include "game/foundations/views/View.h"

class LevelWon;

class UnlockView : public Orbek::Views::View<> {
 public:
  static inline const std::string changedHash = "changed";
  static inline const std::string unlockedHash = "unlocked";

  engine::Ref<engine::UiImage> image;      // the item
  engine::Ref<engine::UiImage> fillImage;  // the same item, filled in proportion
  engine::Ref<engine::Animator> animator;  // triggers "changed" and "unlocked"
  engine::Ref<engine::UiButton> continueButton;
  engine::Ref<engine::UiLabel> progressText;
  float animDuration = 1.0f;               // seconds of game time; more than 0
  std::vector<std::shared_ptr<const engine::Sprite>> unlocks;  // null entries: stages that only move the bar
  engine::Ref<engine::UiLabel> itemName;  // optional: the item's name
  LookList looks;                         // what each item is, by its picture

  // Shows the progress when a level-won message brought an item, otherwise
  // leads straight on (advert, reload).
  void ShowIfHasProgress();

  const std::shared_ptr<const engine::Sprite>& CurrentSprite() const { return currentSprite; }
  float CurrentProgress() const { return currentProgress; }
  float PrevProgress() const { return prevProgress; }
  bool Finished() const { return finished; }
  // The bar is still counting up to this race's progress.
  bool Filling() const { return filling; }

  // "50 %": x as a whole percentage, halves to the even neighbour.
  static std::string PercentText(float x);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<UnlockView>& t);

 private:
  void Finish();
  void ShowProgress();
  void ReceiveLevelWon(LevelWon& message);
  void Step(float v);
  engine::Sequence Fill();

  std::shared_ptr<const engine::Sprite> currentSprite;
  float currentProgress = 0;
  float prevProgress = 0;
  std::optional<Orbek::Tasks::Task<>> animTask;
  bool finished = false;  // the way on was taken: later presses change nothing
  bool filling = false;
};
