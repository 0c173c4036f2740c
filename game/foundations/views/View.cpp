/*
 * Switches the view's object before raising the event, so listeners run after the change.
 */
#include "game/foundations/views/View.h"

#include "engine/core/GameObject.h"

namespace Orbek::Views {

void View<void>::Show(bool show) {
  gameObject().SetActive(show);
  if (show) OnShow.Invoke();
  else OnHide.Invoke();
}

}  // namespace Orbek::Views
