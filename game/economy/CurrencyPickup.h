#pragma once
// A coin on the track: collecting it credits one unit to the wallet of its
// currency, with the pickup as the source (the counter flies an icon from
// here), removes the pickup at the end of the frame and raises OnPickedUp.
//
// A pickup is collected once: a racer whose several colliders enter the
// trigger in one step, or a second racer in the same frame, gets nothing
// more from a pickup already on its way out.
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "game/economy/Currency.h"

class CurrencyPickup : public engine::Component {
 public:
  std::shared_ptr<const Currency> currency;
  using PickupDelegate = engine::Event<>;
  PickupDelegate OnPickedUp;

  // A currency without a wallet is a KeyNotFoundError, and the pickup stays.
  void PickUp();
  bool Collected() const { return collected; }

  static void Describe(engine::TypeBuilder<CurrencyPickup>& t);

 private:
  bool collected = false;
};
