#pragma once
// The spinner shown while an advert is asked for: the first child of this
// view's object, stored when the view is created (a view created later, as
// each reloaded main scene brings one, takes over).
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class AdLoadingScreenView : public engine::Component {
 public:
  static void ToggleLoadingSpinner(bool flag);
  static bool SpinnerShown();

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<AdLoadingScreenView>& t) {}

 private:
  static inline engine::Ref<engine::GameObject> loadingSpinner;
};
