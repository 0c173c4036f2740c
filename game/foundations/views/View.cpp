#include "game/foundations/views/View.h"

#include "engine/core/GameObject.h"

namespace Orbek::Views {

void View::Show(bool show) {
  gameObject().SetActive(show);
  if (show) onShow.Invoke();
  else onHide.Invoke();
}

}  // namespace Orbek::Views
