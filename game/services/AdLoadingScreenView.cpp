/*
 * Keeps one spinner reference shared by all views, so static calls work without a view.
 */
#include "game/services/AdLoadingScreenView.h"

#include "engine/core/Transform.h"

RACER_REGISTER_COMPONENT(AdLoadingScreenView);

void AdLoadingScreenView::OnCreate() {
  const auto& children = transform().children();
  // Assigned even without children, so a new childless view drops the previous spinner.
  loadingSpinner = children.empty() ? nullptr : &children.front()->gameObject();
}

void AdLoadingScreenView::ToggleLoadingSpinner(bool flag) {
  if (engine::GameObject* spinner = loadingSpinner.Get()) spinner->SetActive(flag);
}

bool AdLoadingScreenView::SpinnerShown() {
  engine::GameObject* spinner = loadingSpinner.Get();
  return spinner && spinner->ActiveSelf();
}
