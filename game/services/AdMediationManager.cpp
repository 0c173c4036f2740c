/*
 * Turns ad requests into calls on the ad service and the service's notifications back into the
 * requester's callbacks, attribution events and game events. A request stores three wrapped
 * callbacks in static slots, and the first outcome takes one through Run, which empties all three.
 * The static slots let a request be made without a manager, but notifications and the interstitial
 * timeout need a live one. The live manager subscribes once the attribution service reports the ad
 * service initialized.
 */
#include "game/services/AdMediationManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/services/AdLoadingScreenView.h"
#include "game/services/EventManager.h"
#include "sdk/ads/AdService.h"
#include "sdk/attribution/AttributionService.h"

RACER_REGISTER_COMPONENT(AdMediationManager);

namespace {

using sdk::ads::AdService;
using sdk::attribution::AdEventKind;
using sdk::attribution::AttributionService;

// The placement is a fixed label for the ad type; the Placement the service hands to the rewarded
// handlers is not used.
void Publish(AdEventKind kind, const char* placement) {
  AttributionService::TrackAdEvent(kind, AdMediationManager::adSdkName, std::nullopt, placement);
}

// The caller's step, then the spinner's.
AdMediationManager::Callback Extended(AdMediationManager::Callback callback) {
  // The wrapper is never empty, even around an empty callback. A stored slot is therefore empty
  // only when no request is pending, which Run and the rewarded show-failure handler rely on.
  return [callback = std::move(callback)] {
    if (callback) callback();
    AdLoadingScreenView::ToggleLoadingSpinner(false);
  };
}

// A function-local static is built on first use, so it does not depend on the initialization order
// of other source files.
engine::Ref<AdMediationManager>& Live() {
  static engine::Ref<AdMediationManager> live;
  return live;
}

}  // namespace

void AdMediationManager::Describe(engine::TypeBuilder<AdMediationManager>& t) {
  t.Method("ShowRewardedVideoTest", &AdMediationManager::ShowRewardedVideoTest)
      .Method("HideBanner", &AdMediationManager::HideBanner)
      .Method("ShowBanner", &AdMediationManager::ShowBanner);
}

AdMediationManager* AdMediationManager::Current() { return Live().Get(); }

bool AdMediationManager::IsShowingAd() { return sdk::ads::AdService::IsShowingAd(); }
bool AdMediationManager::OnBackPressed() { return sdk::ads::AdService::OnBackPressed(); }

void AdMediationManager::ResetForTests() {
  interstitialAskedAt = -1;
  ForgetRewarded();
  ForgetInterstitial();
  rewardedVideosWatched = interstitialVideosWatched = 0;
  Live() = nullptr;
}

// ---- requests ------------------------------------------------------------------

void AdMediationManager::ShowRewardedVideo(Callback success, Callback fail, Callback skipped) {
  successRVCallback = Extended(std::move(success));
  failRVCallback = Extended(std::move(fail));
  skippedRVCallback = Extended(std::move(skipped));
  // A reward left over from an earlier video would make closing this one look rewarded, and the
  // skipped callback would not run.
  rewardEarned = false;
  // Shown before the service is called, so that an outcome arriving during the call can still hide
  // it.
  AdLoadingScreenView::ToggleLoadingSpinner(true);
  AdService::ShowRewardedVideo();
}

void AdMediationManager::ShowInterstitial(Callback success, Callback fail, Callback skipped) {
  successInterstitialCallback = Extended(std::move(success));
  failedInterstitialCallback = Extended(std::move(fail));
  skippedInterstitialCallback = Extended(std::move(skipped));
  AdLoadingScreenView::ToggleLoadingSpinner(true);
  AdService::LoadInterstitial();
  EventManager::TriggerEvent("Interstitial Loading");
  // By now the load has been requested and "Interstitial Loading" announced, so listeners hear of
  // the request on this path too. The timeout is not started, because it is a live manager's
  // OnFrame that checks it.
  if (!Live().Get()) {
    // Nobody hears the service's answer: the way on must not wait for it.
    engine::Log::Warning("No ad manager is alive to show the interstitial; going on without it");
    Run(skippedInterstitialCallback);
    return;
  }
  // Unscaled time keeps the wait running while the game's time scale is 0.
  interstitialAskedAt = engine::Engine::Current().time().unscaledTime;
}

void AdMediationManager::ShowRewardedVideoTest() {
  // Empties the slots so that this video's outcome cannot run the callbacks of an earlier request.
  // With no fail callback stored, a show failure raises the error popup instead.
  ForgetRewarded();
  rewardEarned = false;
  AdService::ShowRewardedVideo();
}

void AdMediationManager::Run(Callback& callback) {
  // An empty slot means that the request was already settled or that none was made.
  if (!callback) return;
  // Moved out first because the clearing below empties the very slot that callback refers to. The
  // address comparison still works, since the slot itself stays where it is.
  Callback run = std::move(callback);
  // Whichever outcome came first settles the request: a second notification
  // (a late reward, a second close) must not reload the level again.
  if (&callback == &successRVCallback || &callback == &failRVCallback || &callback == &skippedRVCallback)
    ForgetRewarded();
  else
    ForgetInterstitial();
  // Runs last, after the slots are cleared: a callback that makes a new request of the same type
  // would otherwise have its fresh callbacks wiped.
  run();
}

void AdMediationManager::ForgetRewarded() { successRVCallback = failRVCallback = skippedRVCallback = nullptr; }
void AdMediationManager::ForgetInterstitial() {
  successInterstitialCallback = failedInterstitialCallback = skippedInterstitialCallback = nullptr;
}

// ---- life cycle ----------------------------------------------------------------

void AdMediationManager::OnCreate() {
  // A manager already waiting for destruction does not count, so its successor can take over.
  if (AdMediationManager* live = Live().Get(); live && live != this && !live->IsDestroyPending()) {
    // The flag makes the other life cycle methods return early if they still run before the
    // removal takes effect. OnDestroy then also leaves the platform listener alone, as this
    // instance never added one.
    stepsAside = true;
    engine::Destroy(this);
    return;
  }
  Live() = this;
  engine::Engine& e = engine::Engine::Current();
  e.DontDestroyOnLoad(gameObject());
  // Reached only by the manager that stays, so a duplicate from a reloaded scene does not
  // initialize the service again.
  AdService::Init();
  if (auto* platform = e.FindSubsystem<engine::Platform>())
    pauseToken = platform->backgroundChanged.Add([](bool background) { AdService::OnPause(background); });
}

void AdMediationManager::OnDestroy() {
  if (stepsAside) return;
  // The engine may already be gone at shutdown, hence the lookup that can return null.
  if (engine::Engine* e = engine::Engine::CurrentOrNull())
    if (auto* platform = e->FindSubsystem<engine::Platform>()) platform->backgroundChanged.Remove(pauseToken);
}

void AdMediationManager::OnStart() {
  if (stepsAside) return;
  // Initialization may be reported after this manager is destroyed, so the lambda holds a checked
  // reference instead of a raw this.
  engine::Ref<AdMediationManager> self(this);
  AttributionService::WhenAdServiceInitialized([self] {
    if (AdMediationManager* m = self.Get()) m->initializeEvents();
  });
}

void AdMediationManager::OnFrame() {
  if (stepsAside || interstitialAskedAt < 0) return;
  // Asked at 100.0 s, the request is still waiting at 114.9 s and is given up at 115.0 s.
  if (engine::Engine::Current().time().unscaledTime - interstitialAskedAt < answerTimeout) return;
  // Cleared before the callback runs, so the next frame does not time out again and a new request
  // made by the callback keeps its own start time.
  interstitialAskedAt = -1;
  engine::Log::Warningf("The ad service did not answer the interstitial request in {:.0f} s; going on without it",
                        answerTimeout);
  Run(skippedInterstitialCallback);
}

void AdMediationManager::OnEnable() {
  if (stepsAside) return;
  // Once per name however often the manager is enabled again.
  const std::pair<const char*, void (AdMediationManager::*)()> names[] = {
      {"Pause Game", &AdMediationManager::HideBanner},
      {"Resume Game", &AdMediationManager::ShowBanner},
      {"Settings Window Opened", &AdMediationManager::HideBanner},
      {"Settings Window Closed", &AdMediationManager::ShowBanner}};
  for (const auto& [name, method] : names) {
    // Removing the same object and method pair first is what prevents a second registration when
    // OnEnable runs again.
    EventManager::StopListening(name, {this, method});
    EventManager::StartListening(name, {this, method});
  }
}

void AdMediationManager::initializeEvents() {
  auto& n = AdService::Events();
  engine::Ref<AdMediationManager> self(this);
  // Builds a handler for any of the methods below, whatever arguments its event passes. The
  // manager is looked up at each notification, so one that arrives after its destruction does
  // nothing.
  auto on = [self](auto method) {
    return [self, method](auto&&... args) {
      if (AdMediationManager* m = self.Get()) (m->*method)(args...);
    };
  };
  // All handlers are added before the banner is requested at the end, so its loaded or failed
  // notification cannot be missed.
  n.bannerLoaded.Add(on(&AdMediationManager::BannerAdLoadedEvent));
  n.bannerLoadFailed.Add(on(&AdMediationManager::BannerAdLoadFailedEvent));
  n.bannerClicked.Add(on(&AdMediationManager::BannerAdClickedEvent));
  n.interstitialReady.Add(on(&AdMediationManager::InterstitialAdReadyEvent));
  n.interstitialClicked.Add(on(&AdMediationManager::IntersticialAdClickedEvent));
  n.interstitialLoadFailed.Add(on(&AdMediationManager::InterstitialAdLoadFailedEvent));
  n.interstitialShowFailed.Add(on(&AdMediationManager::InterstitialAdShowFailedEvent));
  n.interstitialOpened.Add(on(&AdMediationManager::InterstitialAdOpenedEvent));
  n.interstitialClosed.Add(on(&AdMediationManager::InterstitialAdClosedEvent));
  n.rewardedOpened.Add(on(&AdMediationManager::RewardedVideoAdOpenedEvent));
  n.rewardedClosed.Add(on(&AdMediationManager::RewardedVideoAdClosedEvent));
  n.rewardedAvailabilityChanged.Add(on(&AdMediationManager::RewardedVideoAvailabilityChangedEvent));
  n.rewardedStarted.Add(on(&AdMediationManager::RewardedVideoAdStartedEvent));
  n.rewardedEnded.Add(on(&AdMediationManager::RewardedVideoAdEndedEvent));
  n.rewardedRewarded.Add(on(&AdMediationManager::RewardedVideoAdRewardedEvent));
  n.rewardedShowFailed.Add(on(&AdMediationManager::RewardedVideoAdShowFailedEvent));
  n.rewardedClicked.Add(on(&AdMediationManager::RewardedVideoAdClickedEvent));
  // The banner stays at the bottom from here on.
  AdService::LoadBanner();
}

// ---- the banner ----------------------------------------------------------------

void AdMediationManager::HideBanner() {
  // Remembered as well as passed on, because a banner may finish loading while the game is paused;
  // BannerAdLoadedEvent then leaves it undisplayed.
  hideBanner = true;
  AdService::HideBanner();
}

void AdMediationManager::ShowBanner() {
  hideBanner = false;
  AdService::DisplayBanner();
}

void AdMediationManager::BannerAdLoadedEvent() {
  if (!hideBanner) AdService::DisplayBanner();
}

void AdMediationManager::BannerAdLoadFailedEvent(const sdk::ads::AdError& error) {
  engine::Log::Info("banner could not be loaded " + error.description + "  Number: " + error.ToString());
}

void AdMediationManager::BannerAdClickedEvent() { Publish(AdEventKind::BannerClick, "banner"); }

// ---- interstitials -------------------------------------------------------------

void AdMediationManager::InterstitialAdReadyEvent() {
  // Being ready counts as the answer, so the timeout stops here. From now on the request is
  // settled by the show-failed or closed notification.
  interstitialAskedAt = -1;
  AdService::ShowInterstitial();
  ++interstitialVideosWatched;
  Publish(AdEventKind::InterstitialOpen, "interstitial");
}

void AdMediationManager::IntersticialAdClickedEvent() { Publish(AdEventKind::InterstitialClick, "interstitial"); }

void AdMediationManager::InterstitialAdLoadFailedEvent(const sdk::ads::AdError& error) {
  // Stops the timeout, which would otherwise still be running for a request that has its answer.
  interstitialAskedAt = -1;
  engine::Log::Info("error: " + error.ToString() + "     failed to load interstitial " + error.description);
  EventManager::TriggerEvent("Interstitial Failed To Load");
  Run(skippedInterstitialCallback);
}

void AdMediationManager::InterstitialAdShowFailedEvent(const sdk::ads::AdError& error) {
  engine::Log::Info("error: " + error.ToString() + "     failed to show interstitial " + error.description);
  Run(failedInterstitialCallback);
}

void AdMediationManager::InterstitialAdOpenedEvent() { EventManager::TriggerEvent("Interstitial Opened"); }

void AdMediationManager::InterstitialAdClosedEvent() {
  // Announced before the callback, so listeners hear of the close before the requester moves on,
  // for example by reloading the level.
  EventManager::TriggerEvent("Interstitial Closed");
  Run(successInterstitialCallback);
}

// ---- rewarded videos -----------------------------------------------------------

void AdMediationManager::RewardedVideoAdOpenedEvent() {}

void AdMediationManager::RewardedVideoAdClosedEvent() {
  // Published for every close, with or without a reward.
  Publish(AdEventKind::RewardedClose, "rewarded");
  // Closed before its reward: the requester hears of it, and the spinner goes.
  if (!rewardEarned) Run(skippedRVCallback);
}

void AdMediationManager::RewardedVideoAvailabilityChangedEvent(bool) {}

void AdMediationManager::RewardedVideoAdStartedEvent() {
  rewardEarned = false;
  ++rewardedVideosWatched;
  Publish(AdEventKind::RewardedStart, "rewarded");
}

void AdMediationManager::RewardedVideoAdEndedEvent() {}

void AdMediationManager::RewardedVideoAdRewardedEvent(const sdk::ads::Placement&) {
  // Set before the success callback runs: if that callback requests another video, the request
  // resets the flag, and setting it afterwards would mark the new video as already rewarded.
  rewardEarned = true;
  Run(successRVCallback);
  Publish(AdEventKind::RewardedShow, "rewarded");
  EventManager::TriggerEvent("Rewarded Ad Watched");
}

void AdMediationManager::RewardedVideoAdShowFailedEvent(const sdk::ads::AdError& error) {
  engine::Log::Info("error: " + error.ToString() + "  Rewarded Video Ad Show FailedEvent " + error.description);
  // The slot is empty after ShowRewardedVideoTest or once a request is settled. With no requester
  // left to tell, the player gets the popup.
  if (failRVCallback) Run(failRVCallback);
  else EventManager::TriggerEvent("Error Popup", "The ad could not be loaded.");
}

void AdMediationManager::RewardedVideoAdClickedEvent(const sdk::ads::Placement&) {
  Publish(AdEventKind::RewardedClick, "rewarded");
}
