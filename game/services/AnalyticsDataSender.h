#pragma once
// The game's front to the analytics service. Progression events go out at
// once; resource events and rewarded-ad sources wait in memory until
// ConcactAndSendEvents sends them as one batch in which like resource events
// are merged.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsService.h"

using ProgressionStatus = sdk::analytics::ProgressionStatus;  // Complete = 2
using ResourceFlowType = sdk::analytics::ResourceFlowType;    // Source = 1, Sink = 2

enum class ResourceType : std::int32_t { Spawned = 0, Collected = 1, Spent = 2 };

// Where currency comes from; the game has none of these features yet.
enum class ResourceSources : std::int32_t {
  LevelReward = 0,
  LevelPickup = 1,
  DailyReward = 2,
  RewardedVideo = 3,
  Chest = 4,
  SpinWheel = 5,
  Shop = 6,
  Achievement = 7,
  Mission = 8,
  Tournament = 9,
  StarterPack = 10,
  Refund = 11,
  Gift = 12,
  Referral = 13,
  Subscription = 14,
  Event = 15,
  Compensation = 16,
  Cheat = 17,
};

// Where currency goes to; the game has none of these features yet.
enum class ResourceSinks : std::int32_t { VehicleUpgrade = 0, SkinPurchase = 1, Continue = 2, SkipLevel = 3 };

// Rewarded-video placements, sent by their value names ("RewardedAd:" + name).
enum class RewardedVideoSource : std::int32_t {
  DoubleReward = 0,
  ExtraLife = 1,
  SkipLevel = 2,
  FreeChest = 3,
  UnlockSkin = 4,
  SpinWheel = 5,
};
const char* ToString(RewardedVideoSource source);  // the value name, e.g. "DoubleReward"

enum class AnalyticsEvents : std::int32_t { LevelCompleted = 0, NewLevelStarted = 1, DeviceBuggedCanNotVibrate = 2 };

// One cached resource event.
struct ItemCache {
  ItemCache(ResourceFlowType flowType, std::string currency, float amount, std::string itemType, std::string itemId)
      : flowType(flowType), currency(std::move(currency)), amount(amount), itemType(std::move(itemType)),
        itemId(std::move(itemId)) {}

  ResourceFlowType flowType;
  std::string currency;
  float amount;
  std::string itemType;
  std::string itemId;
};

class AnalyticsDataSender {
 public:
  // The analytics service's one-time start-up call, made by GameManager when
  // it is created. Repeated calls (every main-scene load) change nothing.
  static void InitializeAnalytics();

  static void CacheResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                 const std::string& spawnedOrCollected, const std::string& itemSourceOrSink);
  static void CacheRewardedAdEvent(RewardedVideoSource rewardedVideoSource);
  // Sends the merged resource events, then the rewarded-ad design events.
  static void ConcactAndSendEvents();

  // One-, two- or three-level progression event: the deepest non-empty level
  // decides (progression03 first, then progression02).
  static void SendProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                   const std::string& progression02, const std::string& progression03);

  // What is waiting to be sent, oldest first.
  static const std::vector<ItemCache>& CachedResourcesToSend();
  static const std::vector<RewardedVideoSource>& CachedRewardedAdsSources();
  // Empties both caches without sending (tests).
  static void ClearCachesForTests();

 private:
  static void ConcactAndSendResourceEvents();
  static void SendRewardedAdEvents();
};
