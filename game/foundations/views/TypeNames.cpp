/*
 * Builds the names that error texts carry, asking the component registry first and falling back on
 * the demangled class name for a type it does not hold.
 */
#include "game/foundations/views/TypeNames.h"

#include <typeindex>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace Orbek::Views {

std::string ComponentTypeName(const std::type_info& type) {
  if (const engine::ComponentType* registered = engine::ComponentRegistry::Find(std::type_index(type)))
    return registered->name;
  return engine::ComponentRegistry::Demangle(type.name());
}

std::string DescribeComponent(const engine::Component& c) {
  return c.gameObject().Name() + " (" + c.TypeName() + ")";
}

}  // namespace Orbek::Views
