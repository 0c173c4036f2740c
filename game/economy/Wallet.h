#pragma once
// One balance of one currency, with change notifications. Earning adds one
// unit at a time: every coin on the track is one Earn, with the coin as its
// source, so the counter can fly an icon from where the coin was.
//
// Balances saturate at the ends of the 32-bit range instead of wrapping: a
// hand-edited save near the limit must not turn a rich player into a
// debtor.
#include <cstdint>

#include "engine/core/Event.h"

namespace engine {
class Component;
}

class Wallet {
 public:
  explicit Wallet(std::int32_t initialBalance) : balance(initialBalance) {}

  std::int32_t Balance() const { return balance; }

  // +1, then OnEarned(source), then OnBalanceChanged().
  void Earn(engine::Component* source);
  bool CanAfford(std::int32_t amount) const { return balance >= amount; }
  // Lowers the balance by `amount` and raises OnBalanceChanged when it can
  // be afforded; otherwise changes and raises nothing. `amount` is taken as
  // it is (a negative one adds).
  bool TrySpend(std::int32_t amount);

  using AmountDelegate = engine::Event<>;
  using EarnDelegate = engine::Event<engine::Component* /*source*/>;
  AmountDelegate OnBalanceChanged;
  EarnDelegate OnEarned;

 private:
  std::int32_t balance;
};
