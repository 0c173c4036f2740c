#pragma once
// The end-of-race screen. Hidden during the race; the level line comes from
// the level's won or failed message (sent before the finish line announces
// the place), and the screen is shown, for every place, when the human racer
// reaches the finish: the place as text and as one active object of
// `placeObjects` (index 0 for first place; the last one also serves every
// later place). The continue button invokes `onContinue`, whose listeners
// lead the game on (the unlock screen, or a reload of the main scene).
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "game/foundations/views/View.h"

class PlayerReachedFinish;

class WinView : public Orbek::Views::View<> {
 public:
  engine::Ref<engine::UiButton> continueButton;
  engine::Ref<engine::UiLabel> levelText;
  engine::Ref<engine::UiLabel> placeText;  // optional
  std::vector<engine::Ref<engine::GameObject>> placeObjects;
  std::string levelTextFormat = "Level {0} Completed";  // {0}: the 1-based level number
  std::string placeTextFormat = "You finished {0}";     // {0}: the place with its suffix, "2nd"
  engine::BoundEvent<> onContinue;

  using View::Show;
  void Show(PlayerReachedFinish& message);
  // `level` is the 0-based stage; the line shows it 1-based.
  void SetLevelText(int level);
  void Continue() { onContinue.Invoke(); }

  // "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th" ... "21st" for the
  // 0-based place.
  static std::string PlaceName(int place);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<WinView>& t);
};
