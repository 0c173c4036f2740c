#include "game/economy/WalletSystem.h"

#include "engine/content/Content.h"
#include "engine/content/ContentChecks.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Template.h"

#include <algorithm>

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

struct Placed {
  std::string objectPath;
  engine::Json fields;
};

// Every component of `type` in the file, placed templates looked into with
// the placing object's overrides: the settings the built objects will have.
// `name` is the object's name as built (a placed template's root takes the
// placing object's).
void Collect(const std::vector<engine::ObjectDesc>& descs, const std::string& parent, const engine::Json& overrides,
             const std::string& relative, const std::string& type, std::vector<Placed>& out);

void CollectOne(const engine::ObjectDesc& d, const std::string& name, const std::string& parent,
                const engine::Json& overrides, const std::string& relative, const std::string& type,
                std::vector<Placed>& out) {
  const std::string path = parent.empty() ? name : parent + "/" + name;
  const std::string rel = relative.empty() ? std::string() : relative + "/" + name;
  for (const engine::ComponentDesc& c : d.components) {
    if (c.type != type) continue;
    engine::Json fields = c.fields;
    const std::string key = rel.empty() ? type : rel + ":" + type;
    if (overrides.is_object() && overrides.contains(key) && overrides[key].is_object() && fields.is_object())
      fields.update(overrides[key]);
    out.push_back({path, std::move(fields)});
  }
  // Looked into in place: a copy of every placed template made the check of
  // a level cost more than building it.
  if (d.nested && !d.nested->roots.empty()) CollectOne(d.nested->roots.front(), name, parent, d.overrides, "", type, out);
  Collect(d.children, path, overrides, relative.empty() ? name : rel, type, out);
}

void Collect(const std::vector<engine::ObjectDesc>& descs, const std::string& parent, const engine::Json& overrides,
             const std::string& relative, const std::string& type, std::vector<Placed>& out) {
  for (const engine::ObjectDesc& d : descs) CollectOne(d, d.name, parent, overrides, relative, type, out);
}

// A wallet view whose currency the scene's wallet system does not keep
// stops the game at its first frame ("The given key ... was not present");
// the content check says so first.
void CheckWalletViews(const engine::content::SceneSite& site) {
  std::vector<Placed> systems, views;
  Collect(site.objects.roots, "", engine::Json(), "", "WalletSystem", systems);
  if (systems.empty()) return;
  Collect(site.objects.roots, "", engine::Json(), "", "WalletView", views);
  const engine::Json& listed = systems.front().fields.is_object() && systems.front().fields.contains("currencies")
                                   ? systems.front().fields["currencies"]
                                   : engine::Json::array();
  for (const Placed& v : views) {
    if (!v.fields.is_object() || !v.fields.contains("currency") || !v.fields["currency"].is_string()) continue;
    const engine::Json& currency = v.fields["currency"];
    if (listed.is_array() && std::find(listed.begin(), listed.end(), currency) != listed.end()) continue;
    std::string names;
    if (listed.is_array())
      for (const engine::Json& c : listed) names += (names.empty() ? "" : ", ") + (c.is_string() ? c.get<std::string>() : c.dump());
    site.errors.emplace_back(site.objects.path, v.objectPath, "currency",
                             "shows '" + currency.get<std::string>() + "', which the wallet system (object '" +
                                 systems.front().objectPath + "') does not keep; its currencies: " +
                                 (names.empty() ? std::string("none") : names));
  }
}

const bool kChecks = [] {
  engine::content::AddComponentCheck("WalletSystem", CheckWalletSystem);
  engine::content::AddSceneCheck(CheckWalletViews);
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
