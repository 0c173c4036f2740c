#pragma once
// Offline stand-in for the attribution service. Every event it receives is
// kept as one JSON object per line in "attribution-queue.jsonl" in the
// persistent data directory, written before the call returns. Nothing is sent
// anywhere.
//
//   {"event":"custom","name":"Track01 started","time":1766448000000}
//   {"event":"ad","kind":"interstitialOpen","adSdk":"...","adNetwork":"...","placement":"interstitial","time":...}
//   {"event":"user","kind":"buttonClick","elementName":"...","elementId":"...","time":...}
// "time" (milliseconds since the epoch, from the settable clock) is always the
// last key.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sdk::attribution {

// Standard user events about screens and buttons (element name, element id).
enum class ElementEventKind : std::int32_t { ButtonClick = 0, DialogShow = 1, ScreenShow = 2 };

// Standard ad events (ad SDK name, ad network, ad placement).
enum class AdEventKind : std::int32_t {
  OfferwallOpen = 0,
  OfferwallClose = 1,
  OfferwallClick = 2,
  BannerClick = 3,
  InterstitialOpen = 4,
  InterstitialClick = 5,
  RewardedStart = 6,
  RewardedShow = 7,
  RewardedClose = 8,
  RewardedClick = 9,
};

const char* ToString(ElementEventKind kind);
const char* ToString(AdEventKind kind);

class AttributionService {
 public:
  static void TrackCustomEvent(const std::string& name);
  // Absent values are passed as no value (null in the queue line).
  static void TrackElementEvent(ElementEventKind kind, const std::optional<std::string>& elementName,
                                const std::optional<std::string>& elementId);
  static void TrackAdEvent(AdEventKind kind, const std::optional<std::string>& adSdkName,
                           const std::optional<std::string>& adNetwork,
                           const std::optional<std::string>& adPlacement);

  // The callback runs once the ad mediation service reports that it is
  // initialised: at once (on the calling thread) if it already is, otherwise
  // from NotifyAdServiceInitialized. Each callback runs once.
  static void WhenAdServiceInitialized(std::function<void()> callback);
  // Called by the ad mediation stand-in when its start-up completes.
  static void NotifyAdServiceInitialized();
  static bool IsAdServiceInitialized();

  static std::filesystem::path QueueFile();
  static constexpr std::size_t defaultQueueCapacity = 10000;
  static void SetQueueCapacity(std::size_t lines);
  static void SetClock(std::function<std::int64_t()> clock);

  // Fresh-process state: no pending callbacks, ad service not initialised,
  // default clock and capacity. The queue file is left as it is.
  static void ResetForTests();
};

}  // namespace sdk::attribution
