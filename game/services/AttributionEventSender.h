#pragma once
// The game's front to the attribution service for user events: a fixed list
// of game happenings and free-text custom events.
#include <any>
#include <cstdint>
#include <string>
#include <vector>

// Values 0 to 14 name screens and actions of features the game does not have
// yet; the level happenings are 15 to 18.
enum class StandardAttributionEventTypes : std::int32_t {
  OfferwallOpened = 0,
  OfferwallClosed = 1,
  OfferwallClicked = 2,
  ShopButtonClicked = 3,
  SettingsButtonClicked = 4,
  RateUsDialogShown = 5,
  NoAdsDialogShown = 6,
  ShopScreenShown = 7,
  GarageScreenShown = 8,
  RewardedButtonClicked = 9,
  TierRewardDialogShown = 10,  // extraParam[0]: tier 1 to 5
  TutorialCompleted = 11,
  DailyRewardClaimed = 12,
  PrivacyPolicyAccepted = 13,
  Reserved = 14,  // publishes nothing
  LevelLoaded = 15,
  LevelStarted = 16,
  LevelWon = 17,
  LevelLost = 18,
};

enum class CustomAttributionEventTypes : std::int32_t { GameInstalled = 0 };

class AttributionEventSender {
 public:
  // Publishes the standard or custom event for `kind`, or nothing for an
  // unknown kind. The level kinds and TierRewardDialogShown read a 32-bit int
  // from extraParam[0]; without one they fail with engine::ArgumentError
  // (argument "extraParam") and publish nothing.
  static void SendAttributionEvent(StandardAttributionEventTypes kind, const std::vector<std::any>& extraParam = {});
  // Publishes a custom event named exactly `customString`.
  static void SendCustomStringAttributionEvent(const std::string& customString);
};
