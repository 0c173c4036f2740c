#pragma once
// The game's one door to the ad mediation service: the banner at the bottom
// of the screen, interstitials and rewarded videos on request with callbacks
// for the requester, the attribution service's ad events, and the ad states
// announced on the event manager ("Interstitial Loading", "Interstitial
// Opened", "Interstitial Closed", "Interstitial Failed To Load", "Rewarded Ad
// Watched", "Error Popup"). "Pause Game" and "Settings Window Opened" hide
// the banner, "Resume Game" and "Settings Window Closed" bring it back.
//
//   AdMediationManager::ShowInterstitial(reload, reload, reload);
//
// A request shows the loading screen's spinner; its outcome runs the
// caller's callback, then hides the spinner. A new request of a type
// replaces the pending one's callbacks, and a request's callbacks run once,
// for its first outcome. A rewarded video closed without its reward runs
// the skipped callback; an interstitial that cannot be shown the fail one;
// a request the service leaves unanswered for answerTimeout seconds, or one
// made with no manager alive, the skipped one: the player always gets on.
// A request given up that way is over: its answer, should it still come
// (a slow service, or the app back from the background, where the
// service's clock stood still), is logged and ignored, so no advert shows
// over whatever the player went on to. A rewarded video that starts that
// late is closed again at once.
//
// One manager serves the whole run. The main scene carries one and is
// loaded again after every level: the first moves itself into the scene
// that loads leave alone, and a later one removes itself before it wires
// anything, so no notification is ever handled twice.
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Registry.h"

namespace sdk::ads {
struct AdError;
struct Placement;
}

class AdMediationManager : public engine::Component {
 public:
  using Callback = std::function<void()>;

  // Any callback may be empty. Neither checks the service first: every call
  // goes to it.
  static void ShowRewardedVideo(Callback success, Callback fail, Callback skipped);
  static void ShowInterstitial(Callback success, Callback fail, Callback skipped);
  // Clears the rewarded callbacks and asks for a video, without the spinner.
  void ShowRewardedVideoTest();

  static inline int rewardedVideosWatched = 0;     // started playing in this run
  static inline int interstitialVideosWatched = 0; // shown in this run

  bool BannerHidden() const { return hideBanner; }
  // A full-screen advert is up: nothing of the game beneath it can be seen.
  static bool IsShowingAd();
  // Back (Escape) goes to an advert that is up, as on a phone: it closes the
  // advert once its close button shows and does nothing before. True when
  // an advert took the key.
  static bool OnBackPressed();
  // The manager of the run, or null.
  static AdMediationManager* Current();

  // The name the ad events give the ad SDK.
  static constexpr const char* adSdkName = "HouseAds";

  // Seconds of unscaled time a request may wait for the service's answer
  // (an interstitial ready or failed, a rewarded video started or failed)
  // before the game goes on without an advert.
  static constexpr double answerTimeout = 15.0;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnEnable() override;
  void OnDestroy() override;

  // A fresh process: no callbacks, counts at 0 (tests).
  static void ResetForTests();

  static void Describe(engine::TypeBuilder<AdMediationManager>& t);

 private:
  void initializeEvents();
  void HideBanner();
  void ShowBanner();

  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const sdk::ads::AdError& error);
  void BannerAdClickedEvent();
  void InterstitialAdReadyEvent();
  void IntersticialAdClickedEvent();
  void InterstitialAdLoadFailedEvent(const sdk::ads::AdError& error);
  void InterstitialAdShowFailedEvent(const sdk::ads::AdError& error);
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const sdk::ads::Placement& placement);
  void RewardedVideoAdShowFailedEvent(const sdk::ads::AdError& error);
  void RewardedVideoAdClickedEvent(const sdk::ads::Placement& placement);

  // Runs a stored callback once and forgets the request it belongs to.
  static void Run(Callback& callback);
  static void ForgetRewarded();
  static void ForgetInterstitial();

  static inline Callback successRVCallback, failRVCallback, skippedRVCallback;
  static inline Callback successInterstitialCallback, failedInterstitialCallback, skippedInterstitialCallback;
  // Where a request of each type stands.
  enum class Request {
    None,       // none open
    Waiting,    // asked, no answer yet
    Answered,   // the advert is up (or its outcome is on its way)
    Abandoned,  // given up unanswered: its answer, if it comes, is ignored
  };
  struct Pending {
    Request state = Request::None;
    double askedAt = 0;  // unscaled time of the request
  };
  static void Ask(Pending& request);
  // True when the request was given up: the late answer is logged and dropped.
  static bool DropLate(Pending& request, const char* what);
  static void GiveUp(Pending& request, Callback& skipped, const char* what);

  static Pending interstitialRequest, rewardedRequest;
  static inline bool rewardEarned = false;  // during the rewarded video now playing
  static inline bool closingLateVideo = false;  // the close of a video that started too late

  bool hideBanner = false;
  bool stepsAside = false;  // a second manager: does nothing, removes itself
  engine::ListenerToken pauseToken = 0;
};
