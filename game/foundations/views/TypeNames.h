#pragma once
// How failures name component types and components.
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"

namespace Orbek::Views {

// The registered name of a component type, or its class name.
std::string ComponentTypeName(const std::type_info& type);
// "Object (Type)".
std::string DescribeComponent(const engine::Component& c);

}  // namespace Orbek::Views
