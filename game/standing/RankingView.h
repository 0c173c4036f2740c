#pragma once
// The standing bar: the human racer's and the best AI racer's progress on two
// sliders, the best AI's position ("1st" while it is level with or ahead of
// the player, "2nd" once the player is strictly ahead) and the 1-based level
// number. Hidden when the human racer reaches the finish; it stays hidden
// until the scene is loaded again.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSlider.h"
#include "game/foundations/views/View.h"
#include "game/standing/RankingSystem.h"

class RankingView : public Orbek::Views::View<RankingSystem> {
 public:
  engine::Ref<engine::UiSlider> playerSlider;
  engine::Ref<engine::UiSlider> aiSlider;
  engine::Ref<engine::UiLabel> aiPositionText;
  engine::Ref<engine::UiLabel> levelText;

  void Sync(RankingSystem& target) override;

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<RankingView>& t);

 private:
  void ShowLevel(int stage);
};
