#pragma once
// The start hint ("Drag to steer"): shown until the player's first steering
// input starts the race, then hidden for the rest of the level.
#include "engine/core/Registry.h"
#include "game/foundations/views/View.h"

class OnboardingView : public Orbek::Views::View<> {
 public:
  void OnCreate() override;
  static void Describe(engine::TypeBuilder<OnboardingView>& t) {}
};
