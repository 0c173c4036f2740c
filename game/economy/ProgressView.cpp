/*
 * Compares progressAmount with the last value seen on each frame and, when they differ, sets the
 * feedback trigger and redraws the fill and the text. If the new value is 1 or more, the same
 * change also sets the unlocked trigger and activates the OK button.
 */
#include "game/economy/ProgressView.h"

#include "game/economy/UnlockView.h"

RACER_REGISTER_COMPONENT(ProgressView);

void ProgressView::Show(float p) {
  if (engine::UiImage* f = progressFill.Get()) f->SetFillAmount(p);
  if (engine::UiLabel* t = progressText.Get()) t->SetText(UnlockView::PercentText(p));
}

// Draws the starting value without setting a trigger. A non-zero start still counts as a change on
// the first frame, because currentAmount begins at 0.
void ProgressView::OnStart() { Show(progressAmount); }

void ProgressView::OnFrame() {
  if (currentAmount == progressAmount) return;
  currentAmount = progressAmount;
  if (engine::Animator* a = animator.Get()) a->SetTrigger(fillFeedback);
  ProgressChanged(progressAmount);
}

void ProgressView::ProgressChanged(float p) {
  Show(p);
  if (progressAmount >= 1) ItemUnlocked();
}

void ProgressView::ItemUnlocked() {
  if (engine::Animator* a = animator.Get()) a->SetTrigger(unlockedFeedback);
  if (engine::GameObject* ok = okButton.Get()) ok->SetActive(true);
}

void ProgressView::Describe(engine::TypeBuilder<ProgressView>& t) {
  t.Field("progressFill", &ProgressView::progressFill)
      .Field("progressText", &ProgressView::progressText)
      .Field("animator", &ProgressView::animator)
      .Field("okButton", &ProgressView::okButton)
      .Field("fillFeedback", &ProgressView::fillFeedback)
      .Field("unlockedFeedback", &ProgressView::unlockedFeedback)
      .Field("progressAmount", &ProgressView::progressAmount);
}
