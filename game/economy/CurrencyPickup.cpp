/*
 * Credits a pickup to its currency's wallet once, then schedules its object for destruction and
 * tells listeners.
 */
#include "game/economy/CurrencyPickup.h"

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "game/economy/WalletSystem.h"

RACER_REGISTER_COMPONENT(CurrencyPickup);

void CurrencyPickup::PickUp() {
  if (collected) return;
  const WalletDictionary* wallets = Singleton<WalletSystem>::Instance().Wallets();
  if (!wallets) throw engine::InvalidOperationError("Wallets are not initialized yet");
  if (!currency) throw engine::ArgumentNullError("currency");
  (*wallets)[currency].Earn(this);
  // Set only after Earn returns, so a throw above leaves the pickup collectable; listeners below
  // already see it as collected.
  collected = true;
  engine::Destroy(&gameObject());
  OnPickedUp.Invoke();
}

void CurrencyPickup::Describe(engine::TypeBuilder<CurrencyPickup>& t) {
  t.Field("currency", &CurrencyPickup::currency).Method("PickUp", &CurrencyPickup::PickUp);
}
