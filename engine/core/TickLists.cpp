#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// The persistent scene walks after every loaded one, whatever its handle.
constexpr std::uint64_t kPersistentRank = (1ull << 24) - 1;
constexpr int kRankShift = 40;
}  // namespace

Engine::TickKey Engine::KeyOf(const Component& c) const {
  const GameObject& o = c.gameObject();
  const bool persistent = persistent_ && o.sceneHandle_ == persistent_->handle;
  const std::uint64_t rank = persistent ? kPersistentRank : static_cast<std::uint64_t>(o.sceneHandle_);
  return {(rank << kRankShift) | o.order_, c.order_};
}

void Engine::NoteTicking(Component& c, std::uint8_t hooks) {
  for (int h = 0; h < kHooks; ++h) {
    const auto bit = static_cast<std::uint8_t>(1u << h);
    if (!(hooks & bit) || (c.tickDirty_ & bit)) continue;
    c.tickDirty_ |= bit;
    ticks_[h].noted.push_back(c.Id());
  }
}

void Engine::NoteTicking(GameObject& o) {
  const auto& comps = o.Components();
  for (std::size_t k = 1; k < comps.size(); ++k) NoteTicking(*comps[k]);  // 0 is the transform
}

Engine::TickEntry* Engine::FindEntry(std::vector<TickEntry>& entries, const TickKey& key) {
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const TickEntry& e, const TickKey& k) { return e.key < k; });
  return (it != entries.end() && it->key == key) ? &*it : nullptr;
}

void Engine::ForgetTicking(Component& c) {
  if (!c.tickIn_) return;
  const TickKey key = KeyOf(c);
  for (int h = 0; h < kHooks; ++h) {
    if (!(c.tickIn_ & (1u << h))) continue;
    // A hole in place: a walk under way reads the entry as gone, as it
    // would read the component itself.
    if (TickEntry* e = FindEntry(ticks_[h].entries, key)) {
      e->id = {};
      ++ticks_[h].holes;
    }
  }
  c.tickIn_ = 0;
}

const std::vector<Engine::TickEntry>& Engine::Ticking(Hook hook) {
  TickList& list = ticks_[hook];
  std::vector<TickEntry>& entries = list.entries;
  if (list.noted.empty() && list.moved.empty()) return entries;
  const auto bit = static_cast<std::uint8_t>(1u << hook);
  auto drop = [&](const TickKey& key) {
    if (TickEntry* e = FindEntry(entries, key); e && e->id.index != 0) {
      e->id = {};
      ++list.holes;
    }
  };
  for (const TickKey& key : list.moved) drop(key);
  list.moved.clear();
  std::vector<TickEntry>& joining = list.joining;
  joining.clear();
  for (ObjectId id : list.noted) {
    auto* c = static_cast<Component*>(Object::Lookup(id));
    if (!c) continue;  // gone: ForgetTicking left its hole
    c->tickDirty_ &= static_cast<std::uint8_t>(~bit);
    const bool wanted = c->gameObject().ActiveInHierarchy() && !(c->silentHooks_ & bit);
    const bool held = c->tickIn_ & bit;
    if (wanted == held) continue;
    if (wanted) joining.push_back({KeyOf(*c), id});
    else drop(KeyOf(*c));
    c->tickIn_ ^= bit;
  }
  list.noted.clear();
  if (list.holes * 4 > entries.size()) {
    std::erase_if(entries, [](const TickEntry& e) { return e.id.index == 0; });
    list.holes = 0;
  }
  if (joining.empty()) return entries;
  std::sort(joining.begin(), joining.end(), [](const TickEntry& a, const TickEntry& b) { return a.key < b.key; });
  // Merged from the back: newcomers mostly belong near the end (a new
  // object is its scene's last), so little of the list moves.
  const std::size_t old = entries.size();
  entries.resize(old + joining.size());
  std::size_t i = old, j = joining.size(), out = entries.size();
  while (j > 0) {
    if (i > 0 && joining[j - 1].key < entries[i - 1].key) entries[--out] = entries[--i];
    else entries[--out] = joining[--j];
  }
  return entries;
}

}  // namespace engine
