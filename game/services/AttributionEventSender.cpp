/*
 * Turns a game happening into a single call on the attribution SDK, sent as an ad event, an
 * interface element event or a custom event depending on its kind. The sender keeps nothing
 * between calls. Kinds that need a number read it from the caller's extraParam through one checked
 * helper, which throws before anything is sent. Free-text events bypass the switch.
 */
#include "game/services/AttributionEventSender.h"

#include <array>

#include "engine/core/Exceptions.h"
#include "sdk/attribution/AttributionService.h"

namespace {

using sdk::attribution::AdEventKind;
using sdk::attribution::AttributionService;
using sdk::attribution::ElementEventKind;

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so an empty list
// and a wrong type end in the same ArgumentError. The match is exact: a stored float or 64-bit
// integer is refused, not converted.
std::int32_t FirstInt(const std::vector<std::any>& extraParam) {
  const std::int32_t* n = extraParam.empty() ? nullptr : std::any_cast<std::int32_t>(&extraParam.front());
  if (!n) throw engine::ArgumentError("extraParam must hold a 32-bit int as its first element.", "extraParam");
  return *n;
}

// The number becomes part of the name, so each level has its own event: {7} with "Won" is sent as
// "Level 7 Won". Zero and negative numbers pass unchecked.
void Level(const std::vector<std::any>& extraParam, const char* what) {
  AttributionService::TrackCustomEvent("Level " + std::to_string(FirstInt(extraParam)) + " " + what);
}

}  // namespace

void AttributionEventSender::SendAttributionEvent(StandardAttributionEventTypes kind,
                                                  const std::vector<std::any>& extraParam) {
  using K = StandardAttributionEventTypes;
  // There is no default label, so a compiler that checks enum switches can warn when a new kind
  // lacks a case.
  switch (kind) {
    case K::OfferwallOpened: AttributionService::TrackAdEvent(AdEventKind::OfferwallOpen, {}, {}, "offerwall"); return;
    case K::OfferwallClosed: AttributionService::TrackAdEvent(AdEventKind::OfferwallClose, {}, {}, "offerwall"); return;
    case K::OfferwallClicked: AttributionService::TrackAdEvent(AdEventKind::OfferwallClick, {}, {}, "offerwall"); return;
    case K::ShopButtonClicked: AttributionService::TrackElementEvent(ElementEventKind::ButtonClick, "Shop", {}); return;
    case K::SettingsButtonClicked:
      AttributionService::TrackElementEvent(ElementEventKind::ButtonClick, "Settings", {});
      return;
    case K::RateUsDialogShown: AttributionService::TrackElementEvent(ElementEventKind::DialogShow, "RateUs", {}); return;
    case K::NoAdsDialogShown: AttributionService::TrackElementEvent(ElementEventKind::DialogShow, "NoAds", {}); return;
    case K::ShopScreenShown: AttributionService::TrackElementEvent(ElementEventKind::ScreenShow, "Shop", {}); return;
    case K::GarageScreenShown: AttributionService::TrackElementEvent(ElementEventKind::ScreenShow, "Garage", {}); return;
    case K::RewardedButtonClicked:
      AttributionService::TrackAdEvent(AdEventKind::RewardedClick, {}, {}, "rewarded");
      return;
    case K::TierRewardDialogShown: {
      static constexpr std::array<const char*, 5> tiers{"TierBronze", "TierSilver", "TierGold", "TierPlatinum",
                                                        "TierDiamond"};
      const std::int32_t tier = FirstInt(extraParam);
      // Tiers count from 1 and the table from 0, so tier 3 reads tiers[2], "TierGold". A tier of 0
      // or 6 is dropped silently, whereas a missing one throws above. The upper bound must change
      // with the table's size.
      if (tier >= 1 && tier <= 5) AttributionService::TrackElementEvent(ElementEventKind::DialogShow, tiers[tier - 1], {});
      return;
    }
    case K::TutorialCompleted: AttributionService::TrackCustomEvent("Tutorial Completed"); return;
    case K::DailyRewardClaimed: AttributionService::TrackCustomEvent("Daily Reward Claimed"); return;
    case K::PrivacyPolicyAccepted: AttributionService::TrackCustomEvent("Privacy Policy Accepted"); return;
    case K::Reserved: return;
    case K::LevelLoaded: Level(extraParam, "Loaded"); return;
    case K::LevelStarted: Level(extraParam, "Started"); return;
    case K::LevelWon: Level(extraParam, "Won"); return;
    case K::LevelLost: Level(extraParam, "Lost"); return;
  }
  // Any other value publishes nothing.
}

void AttributionEventSender::SendCustomStringAttributionEvent(const std::string& customString) {
  AttributionService::TrackCustomEvent(customString);
}
