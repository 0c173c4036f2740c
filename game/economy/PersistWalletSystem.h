#pragma once
// Connects the wallets to the save game: fills them from the save record's
// walletData when the save has been read, and writes the balances back into
// the record (and the file) whenever a level ends. Sits on the object of the
// WalletSystem.
//
// Two things a player would call lost coins are kept:
// - balances saved for currencies past the end of `currencies` (a build that
//   lists fewer) stay in the record behind the current ones;
// - a coin earned after the level ended (the racer rolls on through the
//   run-out while the results show) is saved at once, since no further level
//   end comes before the main scene reloads.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class LevelEnded;
class SaveGameLoaded;
class WalletSystem;

class PersistWalletSystem : public engine::Component {
 public:
  // A PersistWalletSystem without a WalletSystem on its object is a
  // NullReferenceError.
  void OnCreate() override;

  static void Describe(engine::TypeBuilder<PersistWalletSystem>& t) {}

 private:
  void Load(SaveGameLoaded& message);
  void Save(LevelEnded& message);
  void SaveBalances();

  engine::Ref<WalletSystem> walletSystem;
  bool levelEnded = false;
};
