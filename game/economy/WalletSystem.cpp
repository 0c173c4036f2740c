/*
 * Builds one wallet per listed currency from the saved balances and hands the balances back in the
 * same order. InitializeWallets has to run before GetData or a lookup can work. Wallets are keyed
 * by the address of the Currency object, not by its label, so two objects with equal labels get
 * separate wallets.
 */
#include "game/economy/WalletSystem.h"

#include "engine/content/Content.h"
#include "engine/content/ContentChecks.h"
#include "engine/core/Exceptions.h"

RACER_REGISTER_COMPONENT(WalletSystem);

namespace {

std::string KeyText(const Currency& c) { return c.Label().empty() ? std::string("(unnamed currency)") : c.Label(); }

// A currency listed twice would fail the level's first frame; the content
// check says so first.
void CheckWalletSystem(const engine::content::ComponentSite& site) {
  const engine::Json& f = site.fields;
  if (!f.contains("currencies") || !f["currencies"].is_array()) return;
  const engine::Json& list = f["currencies"];
  // Each entry is compared with those before it. A name listed three times gives three reports:
  // index 1 against 0, then index 2 against 0 and against 1.
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (list[i] == list[j] && list[i].is_string())
        site.Report("currencies[" + std::to_string(i) + "]",
                    "'" + list[i].get<std::string>() + "' is listed twice (also at " + std::to_string(j) + ")");
}

const bool kChecks = [] {
  engine::content::AddComponentCheck("WalletSystem", CheckWalletSystem);
  return true;
}();

}  // namespace

Wallet& WalletDictionary::operator[](const Currency& currency) const {
  auto it = wallets_.find(&currency);
  if (it == wallets_.end()) throw engine::KeyNotFoundError(KeyText(currency));
  return *it->second;
}

Wallet& WalletDictionary::operator[](const std::shared_ptr<const Currency>& currency) const {
  if (!currency) throw engine::ArgumentNullError("key");
  return (*this)[*currency];
}

std::shared_ptr<Wallet> WalletDictionary::Share(const Currency& currency) const {
  (*this)[currency];  // the same error for a missing key
  return wallets_.at(&currency);
}

void WalletSystem::InitializeWallets(const std::optional<std::vector<std::int32_t>>& data) {
  if (wallets) throw engine::InvalidOperationError("Wallets were already initialized");
  // Filled aside and moved in at the end, so an exception midway leaves the system uninitialised
  // and a later call can still succeed.
  WalletDictionary made;
  for (std::size_t i = 0; i < currencies.size(); ++i) {
    const Currency* currency = currencies[i].get();
    if (!currency) throw engine::ArgumentNullError("key");
    // With three currencies and saved data of 5 and 7, the balances become 5, 7 and 0.
    const std::int32_t balance = data && i < data->size() ? (*data)[i] : 0;
    if (!made.wallets_.emplace(currency, std::make_shared<Wallet>(balance)).second)
      throw engine::ArgumentError("An item with the same key has already been added. Key: " + KeyText(*currency));
  }
  wallets = std::move(made);
  // Raised after the move, so listeners that ask for Wallets() get the finished dictionary.
  OnInitialized.Invoke();
}

std::vector<std::int32_t> WalletSystem::GetData() const {
  if (!wallets) throw engine::InvalidOperationError("Wallets are not initialized yet");
  std::vector<std::int32_t> data;
  data.reserve(currencies.size());
  // Walks the currency list and not the map, whose order follows pointer values and would not
  // match the saved order.
  for (const auto& c : currencies) data.push_back((*wallets)[c].Balance());
  return data;
}

void WalletSystem::Describe(engine::TypeBuilder<WalletSystem>& t) { t.Field("currencies", &WalletSystem::currencies); }
