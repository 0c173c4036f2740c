/*
 * Moves balances between the wallets and the save record, driven by two bus messages.
 * SaveGameLoaded fills the wallets and starts listening to each balance; LevelEnded writes them
 * out, and from then on every balance change saves too.
 */
#include "game/economy/PersistWalletSystem.h"

#include "engine/core/Exceptions.h"
#include "game/economy/WalletSystem.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/TypeNames.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/SaveGameLoaded.h"
#include "game/levels/SaveGameSystem.h"

RACER_REGISTER_COMPONENT(PersistWalletSystem);

void PersistWalletSystem::OnCreate() {
  walletSystem = GetComponent<WalletSystem>();
  if (!walletSystem)
    throw engine::NullReferenceError(Orbek::Views::DescribeComponent(*this) +
                                     " needs a WalletSystem on its own scene object");
  // Subscribed after the check above, so a component that throws has no handlers on the bus.
  EventBus::Subscribe<SaveGameLoaded>(this, [this](SaveGameLoaded& m) { Load(m); });
  EventBus::Subscribe<LevelEnded>(this, [this](LevelEnded& m) { Save(m); });
}

void PersistWalletSystem::Load(SaveGameLoaded& message) {
  WalletSystem* wallets = walletSystem.Get();
  if (!wallets) return;
  // Must come before the loop, which looks up the wallets it creates. Without save data it gets
  // nullopt.
  wallets->InitializeWallets(message.saveGameData ? message.saveGameData->walletData : std::nullopt);
  // Wallet listeners hold a Ref, so one that outlives this component finds null.
  engine::Ref<PersistWalletSystem> self(this);
  for (const auto& currency : wallets->currencies)
    (*wallets->Wallets())[currency].OnBalanceChanged.Add([self] {
      PersistWalletSystem* p = self.Get();
      if (p && p->levelEnded) p->SaveBalances();
    });
}

void PersistWalletSystem::Save(LevelEnded&) {
  levelEnded = true;
  SaveBalances();
}

void PersistWalletSystem::SaveBalances() {
  WalletSystem* wallets = walletSystem.Get();
  if (!wallets) return;
  SaveFileData& record = SaveGameSystem::Data();
  std::vector<std::int32_t> data = wallets->GetData();
  // With 5 saved balances and 3 current ones, the last 2 saved are appended unchanged.
  if (record.walletData && record.walletData->size() > data.size())
    data.insert(data.end(), record.walletData->begin() + static_cast<std::ptrdiff_t>(data.size()),
                record.walletData->end());
  record.walletData = std::move(data);
  SaveGameSystem::Save();
}
