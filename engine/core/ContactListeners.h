#pragma once
// Per object, the components that may answer each contact hook (trigger and
// collision begin, stay, end), as of the engine's structure version they
// were listed at: a contact asks its two parties every step, and most
// parties have not changed since the last.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

struct GameObject::ContactListeners {
  static constexpr std::size_t kHooks = 6;
  std::array<std::uint64_t, kHooks> version{~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull};  // ~0: to be listed
  std::array<std::vector<ObjectId>, kHooks> ids;
};

}  // namespace engine
