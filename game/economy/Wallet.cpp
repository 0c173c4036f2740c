/*
 * Does the balance arithmetic in 64 bits and clamps the result to 32, then notifies listeners
 * after the new balance is stored, so a handler that reads Balance sees the updated value.
 */
#include "game/economy/Wallet.h"

#include <algorithm>
#include <limits>

namespace {
std::int32_t Saturated(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void Wallet::Earn(engine::Component* source) {
  // At 2147483647 the balance stays where it is, yet both events are still raised.
  balance = Saturated(std::int64_t{balance} + 1);
  OnEarned.Invoke(source);
  OnBalanceChanged.Invoke();
}

bool Wallet::TrySpend(std::int32_t amount) {
  if (!CanAfford(amount)) return false;
  balance = Saturated(std::int64_t{balance} - amount);
  OnBalanceChanged.Invoke();
  return true;
}
