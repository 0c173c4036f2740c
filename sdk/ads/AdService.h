#pragma once
// Offline stand-in for the ad mediation service. Nothing goes over a network
// and every advert is a house advert for another game of the studio; what it does is
// what the game meets with a real service: banners, interstitials and
// rewarded videos that load after a latency, fill or fail, and report back
// through notifications on the main thread.
//
//   AdService::Init();                          // once; initialised after the latency
//   AdService::Events().interstitialReady.Add([] { AdService::ShowInterstitial(); });
//   AdService::LoadInterstitial();
//
// Time is the engine's unscaled frame time (the service advances at the
// start of every frame), so fixed-frame runs are reproducible. With a window
// (SetWindowed) a shown interstitial or rewarded video is a full-screen card
// the player closes, and the banner a strip at the bottom of the screen;
// without one the card closes itself after its duration.
//
// Pacing, as players expect of a game with adverts: each interstitial
// request stands for a finished race, and one is served only when at least
// `racesBetween` requests have come since the last interstitial shown (so
// the first comes after the third race) and `minSecondsBetween` seconds of
// play have passed since it closed. A capped request reports a load failure
// like any other. Both counts are kept in "ads-pacing.json" beside the
// queue, so a restart neither resets nor shortens them:
//   {"racesSinceLast":2,"secondsSinceLast":41.5}
// It is written as the save is (a new file renamed over the old); a
// damaged one is set aside with a warning and the backup (or a fresh
// count) is used.
//
// Every request is kept as a JSON line in "ads-queue.jsonl" in the
// persistent data directory, as a client keeps what it would send:
//   {"event":"loadInterstitial","placement":"interstitial","time":1766448000000}
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace sdk::ads {

// fill: adverts load; fail: requests fail (as without a network); none: the
// service has no adverts to give ("no fill").
enum class Mode { Fill, Fail, None };
const char* ToString(Mode mode);
// "fill", "fail", "none"; false for anything else.
bool ParseMode(const std::string& text, Mode& out);

// The banner's size and place. The stand-in draws the one standard strip,
// at the bottom of the screen.
enum class BannerSize { Banner };
enum class BannerPosition { Bottom };

struct AdError {
  int code = 0;
  std::string description;
  std::string ToString() const;  // "code 509: No ads to show"
};

// The reward a rewarded placement gives.
struct Placement {
  std::string name = "DefaultRewardedVideo";
  std::string rewardName = "Coins";
  int rewardAmount = 1;
};

namespace errors {
inline constexpr int kNoFill = 509;
inline constexpr int kNetwork = 520;
inline constexpr int kCapped = 524;
inline constexpr int kNotReady = 526;
}  // namespace errors

// What the service reports. Listeners run on the main thread, in order.
struct Notifications {
  engine::Event<> bannerLoaded;
  engine::Event<const AdError&> bannerLoadFailed;
  engine::Event<> bannerClicked;

  engine::Event<> interstitialReady;
  engine::Event<const AdError&> interstitialLoadFailed;
  engine::Event<> interstitialOpened;
  engine::Event<> interstitialClosed;
  engine::Event<const AdError&> interstitialShowFailed;
  engine::Event<> interstitialClicked;

  engine::Event<> rewardedOpened;
  engine::Event<> rewardedClosed;
  engine::Event<bool> rewardedAvailabilityChanged;
  engine::Event<> rewardedStarted;
  engine::Event<> rewardedEnded;
  engine::Event<const Placement&> rewardedRewarded;
  engine::Event<const AdError&> rewardedShowFailed;
  engine::Event<const Placement&> rewardedClicked;
};

struct Settings {
  Mode mode = Mode::Fill;
  float latency = 0.4f;               // seconds from a request to its answer
  float interstitialDuration = 5.0f;  // seconds before the card can be closed (or closes itself)
  float rewardedDuration = 8.0f;      // seconds of video before the reward
  int racesBetween = 3;               // requests from one interstitial shown to the next (1: any)
  float minSecondsBetween = 90.0f;    // of play, from one interstitial's close to the next request
};

class AdService {
 public:
  // Starts the service in the current engine (idempotent): it reports itself
  // initialised to the attribution service after the latency. Called from
  // another engine it starts afresh there (a new run of the game), keeping
  // its settings.
  static void Init();
  static bool IsInitialized();

  static Settings& Config();
  static Notifications& Events();

  // What a real service checks of its adapters and keys before the first
  // request, and whether it reloads adverts when the network comes back.
  // The stand-in has no adapters and no network: both only note the call.
  static void ValidateIntegration();
  static void ShouldTrackNetworkState(bool track);

  // Banner at the bottom of the screen.
  static void LoadBanner(BannerSize size = BannerSize::Banner, BannerPosition position = BannerPosition::Bottom);
  static void DisplayBanner();
  static void HideBanner();
  static bool IsBannerShown();

  static void LoadInterstitial();
  static bool IsInterstitialReady();
  static void ShowInterstitial();

  static bool IsRewardedVideoAvailable();
  // The video starts (or the show fails) after the latency.
  static void ShowRewardedVideo();

  // The application went to the background (true) or came back.
  static void OnPause(bool paused);

  // True while a card (interstitial or rewarded) is up.
  static bool IsShowingAd();
  // What the card's close button does: closes the card now. A rewarded video
  // closed before its end gives no reward.
  static void CloseAd();
  // True while the card up shows its close button: an interstitial once its
  // countdown is over, a rewarded video all along.
  static bool CanCloseAd();
  // The device's Back key (Escape on a desktop). While a card is up the card
  // takes it, as an advert's own screen does on a phone: it closes the card
  // once its close button shows and is ignored before. True when a card
  // took it; false when none is up and the game should have the key.
  static bool OnBackPressed();
  // What a tap on the card's or the banner's button does: the click is kept
  // in the queue ("click" with its placement), the listeners hear of it, and
  // with a window a note says that the store would open here (nothing
  // leaves the device) for storeNoteSeconds.
  static void ClickAd();
  static void ClickBanner();
  static constexpr double storeNoteSeconds = 2.5;

  // With a window the cards and the banner are drawn (engine UI, a canvas
  // that outlives scene loads); without one only their timing runs.
  static void SetWindowed(bool windowed);
  static bool IsWindowed();

  // Seconds of the service's clock (unscaled engine time since Init).
  static double Now();
  // Advances the clock and delivers what is due (the engine hook calls it
  // at the start of every frame; tests may call it directly).
  static void Advance(double seconds);

  static std::filesystem::path QueueFile();
  static constexpr const char* pacingFileName = "ads-pacing.json";
  static std::filesystem::path PacingFile();
  static constexpr std::size_t defaultQueueCapacity = 10000;
  static void SetClock(std::function<std::int64_t()> clock);  // the queue's time stamps

  // A fresh process: not initialised, default settings, nothing pending, no
  // listeners. The queue and pacing files are left as they are.
  static void ResetForTests();
};

}  // namespace sdk::ads
