#include "game/foundations/views/View.h"

#include "engine/core/GameObject.h"

namespace Orbek::Views {

void View::Show(bool show) {
  gameObject().SetActive(show);
  if (show) onShow.Invoke();
  else onHide.Invoke();
}

std::string DescribeComponent(const engine::Component& c) {
  return c.gameObject().Name() + " (" + c.TypeName() + ")";
}

std::string ComponentTypeName(const std::type_info& type) {
  if (const engine::ComponentType* registered = engine::ComponentRegistry::Find(std::type_index(type)))
    return registered->name;
  return engine::ComponentRegistry::Demangle(type.name());
}

}  // namespace Orbek::Views
