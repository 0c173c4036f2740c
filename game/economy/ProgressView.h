#pragma once
// A fill and a percentage for a value set from outside (content or an
// animation drives `progressAmount`, 0 to 1); when the value reaches 1 the
// "unlocked" trigger is set and the OK button shows.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"

class ProgressView : public engine::Component {
 public:
  engine::Ref<engine::UiImage> progressFill;
  engine::Ref<engine::UiLabel> progressText;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> okButton;
  std::string fillFeedback = "changed";
  std::string unlockedFeedback = "unlocked";
  float progressAmount = 0;

  float CurrentAmount() const { return currentAmount; }

  void OnStart() override;
  void OnFrame() override;

  static void Describe(engine::TypeBuilder<ProgressView>& t);

 private:
  void ProgressChanged(float p);
  void ItemUnlocked();
  void Show(float p);

  float currentAmount = 0;
};
