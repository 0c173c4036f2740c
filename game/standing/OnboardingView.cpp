/*
 * Hides the view when PlayerStartedPlaying arrives; nothing in this code shows it again.
 */
#include "game/standing/OnboardingView.h"

#include "game/foundations/eventbus/EventBus.h"
#include "game/race/PlayerStartedPlaying.h"

void OnboardingView::OnCreate() {
  EventBus::Subscribe<PlayerStartedPlaying>(this, [this](PlayerStartedPlaying&) { Hide(); });
}

RACER_REGISTER_COMPONENT(OnboardingView);
