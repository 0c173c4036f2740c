/*
 * Collects resource events and rewarded-ad sources in two process-wide lists and passes them to
 * the analytics service when asked. Resource events with the same currency, item type, item id and
 * flow kind are summed into one, while rewarded-ad sources are sent one by one. Each list is
 * emptied after it is sent, so the next batch starts fresh. Progression events bypass the lists.
 */
#include "game/services/AnalyticsDataSender.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace {

std::vector<ItemCache>& CachedResources() {
  static std::vector<ItemCache> cachedResourcesToSend;
  return cachedResourcesToSend;
}

std::vector<RewardedVideoSource>& CachedSources() {
  static std::vector<RewardedVideoSource> cachedRewardedAdsSources;
  return cachedRewardedAdsSources;
}

}  // namespace

const char* ToString(RewardedVideoSource source) {
  switch (source) {
    case RewardedVideoSource::DoubleReward: return "DoubleReward";
    case RewardedVideoSource::ExtraLife: return "ExtraLife";
    case RewardedVideoSource::SkipLevel: return "SkipLevel";
    case RewardedVideoSource::FreeChest: return "FreeChest";
    case RewardedVideoSource::UnlockSkin: return "UnlockSkin";
    case RewardedVideoSource::SpinWheel: return "SpinWheel";
  }
  // A value outside the list is still reported, by its number.
  static thread_local std::string number;
  // The buffer outlives the call so that the returned pointer stays valid, but only until this
  // thread converts another unlisted value. A value of 9 gives "9".
  number = std::to_string(static_cast<std::int32_t>(source));
  return number.c_str();
}

void AnalyticsDataSender::InitializeAnalytics() { sdk::analytics::AnalyticsService::Initialize(); }

void AnalyticsDataSender::CacheResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                             const std::string& spawnedOrCollected,
                                             const std::string& itemSourceOrSink) {
  // The spawned-or-collected text becomes the item type and the source or sink becomes the item
  // id, which are the second and third grouping keys.
  CachedResources().emplace_back(flowType, currency, amount, spawnedOrCollected, itemSourceOrSink);
}

void AnalyticsDataSender::CacheRewardedAdEvent(RewardedVideoSource rewardedVideoSource) {
  CachedSources().push_back(rewardedVideoSource);
}

void AnalyticsDataSender::ConcactAndSendEvents() {
  ConcactAndSendResourceEvents();
  SendRewardedAdEvents();
}

void AnalyticsDataSender::ConcactAndSendResourceEvents() {
  auto& items = CachedResources();
  if (items.empty()) return;

  // Groups nest currency > item type > item id > flow kind, each level in the
  // order of its first item. Ranking every item by the first index of each
  // of its four nested keys and sorting by that rank gives exactly that
  // order, with each innermost group contiguous.
  using Rank = std::array<std::size_t, 4>;
  std::map<std::string, std::size_t> byCurrency;
  std::map<std::tuple<std::string, std::string>, std::size_t> byType;
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> byId;
  std::map<std::tuple<std::string, std::string, std::string, ResourceFlowType>, std::size_t> byFlow;
  std::vector<std::pair<Rank, std::size_t>> ranked;
  ranked.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemCache& it = items[i];
    // try_emplace keeps the index already stored for a key, so each rank entry is the position
    // where that key first appeared. If items 0 and 2 share all four keys and item 1 has another
    // currency, the ranks are {0,0,0,0}, {1,1,1,1} and {0,0,0,0}, and sorting gives the order 0,
    // 2, 1.
    Rank r{byCurrency.try_emplace(it.currency, i).first->second,
           byType.try_emplace({it.currency, it.itemType}, i).first->second,
           byId.try_emplace({it.currency, it.itemType, it.itemId}, i).first->second,
           byFlow.try_emplace({it.currency, it.itemType, it.itemId, it.flowType}, i).first->second};
    ranked.emplace_back(r, i);
  }
  // Stability keeps the items of one group in the order they were cached.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  for (std::size_t g = 0; g < ranked.size();) {
    const ItemCache& first = items[ranked[g].second];
    double sum = 0;
    std::size_t end = g;
    // Equal ranks mean that all four keys are equal, so this run is one whole group. Summing in
    // double limits rounding error when many float amounts are added; the total is narrowed to
    // float only when sent.
    for (; end < ranked.size() && ranked[end].first == ranked[g].first; ++end) sum += items[ranked[end].second].amount;
    sdk::analytics::AnalyticsService::AddResourceEvent(first.flowType, first.currency, static_cast<float>(sum),
                                                       first.itemType, first.itemId);
    g = end;
  }
  // Cleared only after the loop, because first refers to an element of this list.
  items.clear();
}

void AnalyticsDataSender::SendRewardedAdEvents() {
  auto& sources = CachedSources();
  for (RewardedVideoSource source : sources) {
    // Nothing is merged here: two ExtraLife entries send four events, two with the source name and
    // two for the total.
    sdk::analytics::AnalyticsService::AddDesignEvent(std::string("RewardedAd:") + ToString(source));
    sdk::analytics::AnalyticsService::AddDesignEvent("RewardedAd:TotalWatched");
  }
  sources.clear();
}

void AnalyticsDataSender::SendProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                               const std::string& progression02, const std::string& progression03) {
  using sdk::analytics::AnalyticsService;
  // With a third level present, the second is passed on even if it is empty. The first level is
  // sent in every case, without a check.
  if (!progression03.empty())
    AnalyticsService::AddProgressionEvent(status, progression01, progression02, progression03);
  else if (!progression02.empty())
    AnalyticsService::AddProgressionEvent(status, progression01, progression02);
  else
    AnalyticsService::AddProgressionEvent(status, progression01);
}

// Returns the live list, not a copy, so its contents change with later caching and vanish after a
// send.
const std::vector<ItemCache>& AnalyticsDataSender::CachedResourcesToSend() { return CachedResources(); }

const std::vector<RewardedVideoSource>& AnalyticsDataSender::CachedRewardedAdsSources() { return CachedSources(); }

void AnalyticsDataSender::ClearCachesForTests() {
  CachedResources().clear();
  CachedSources().clear();
}
