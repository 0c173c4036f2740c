#pragma once
// The main scene's wallets, one per currency of `currencies` (in the order
// the save keeps their balances). The wallets do not exist until the save
// game has been read: PersistWalletSystem then calls InitializeWallets with
// the saved balances, and OnInitialized tells the views. A wallet system
// lives as long as its main scene, so every level starts from the balances
// saved at the end of the one before.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "game/economy/Currency.h"
#include "game/economy/Wallet.h"
#include "game/foundations/views/Singleton.h"

// Wallets by currency, read-only. Asking for a currency that has none is a
// KeyNotFoundError naming the currency.
class WalletDictionary {
 public:
  Wallet& operator[](const Currency& currency) const;
  Wallet& operator[](const std::shared_ptr<const Currency>& currency) const;
  bool Contains(const Currency& currency) const { return wallets_.count(&currency) != 0; }
  std::size_t size() const { return wallets_.size(); }
  // The wallet itself, kept alive for whoever holds it (a view outliving its
  // wallet system within a scene unload).
  std::shared_ptr<Wallet> Share(const Currency& currency) const;

 private:
  friend class WalletSystem;
  std::map<const Currency*, std::shared_ptr<Wallet>> wallets_;
};

class WalletSystem : public Singleton<WalletSystem> {
 public:
  std::vector<std::shared_ptr<const Currency>> currencies;  // each at most once

  // Absent (null) until InitializeWallets has run.
  const WalletDictionary* Wallets() const { return wallets ? &*wallets : nullptr; }
  bool IsInitialized() const { return wallets.has_value(); }
  using InitDelegate = engine::Event<>;
  InitDelegate OnInitialized;

  // Balance i is data[i], or 0 past the end of `data` (or without it);
  // balances past the currencies are not used. A second call is an
  // InvalidOperationError "Wallets were already initialized"; a currency
  // listed twice is an ArgumentError and leaves the system uninitialised.
  void InitializeWallets(const std::optional<std::vector<std::int32_t>>& data);
  // One balance per currency, in the order of `currencies`. Needs the wallets.
  std::vector<std::int32_t> GetData() const;

  static void Describe(engine::TypeBuilder<WalletSystem>& t);

 private:
  std::optional<WalletDictionary> wallets;
};
