#include "game/services/AdMediationManager.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/services/AdLoadingScreenView.h"
#include "game/services/EventManager.h"
#include "sdk/ads/AdService.h"
#include "sdk/attribution/AttributionService.h"

RACER_REGISTER_COMPONENT(AdMediationManager);

AdMediationManager::Pending AdMediationManager::interstitialRequest, AdMediationManager::rewardedRequest;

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
  interstitialRequest = rewardedRequest = Pending{};
  closingLateVideo = false;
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
  rewardEarned = false;
  AdLoadingScreenView::ToggleLoadingSpinner(true);
  if (!Live().Get()) {
    // Nobody would hear the video start or end, nor close a card nobody
    // asked for any longer: the service is not asked at all.
    engine::Log::Warning("No ad manager is alive to show the rewarded video; going on without it");
    rewardedRequest.state = Request::None;
    Run(skippedRVCallback);
    return;
  }
  Ask(rewardedRequest);
  AdService::ShowRewardedVideo();
}

void AdMediationManager::ShowInterstitial(Callback success, Callback fail, Callback skipped) {
  successInterstitialCallback = Extended(std::move(success));
  failedInterstitialCallback = Extended(std::move(fail));
  skippedInterstitialCallback = Extended(std::move(skipped));
  AdLoadingScreenView::ToggleLoadingSpinner(true);
  AdService::LoadInterstitial();
  EventManager::TriggerEvent("Interstitial Loading");
  if (!Live().Get()) {
    // Nobody hears the service's answer: the way on must not wait for it,
    // and a manager made later must not show it.
    engine::Log::Warning("No ad manager is alive to show the interstitial; going on without it");
    interstitialRequest.state = Request::Abandoned;
    Run(skippedInterstitialCallback);
    return;
  }
  Ask(interstitialRequest);
}

void AdMediationManager::ShowRewardedVideoTest() {
  ForgetRewarded();
  rewardEarned = false;
  Ask(rewardedRequest);
  AdService::ShowRewardedVideo();
}

void AdMediationManager::Ask(Pending& request) {
  request.state = Request::Waiting;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  request.askedAt = e ? e->time().unscaledTime : 0.0;
}

bool AdMediationManager::DropLate(Pending& request, const char* what) {
  if (request.state != Request::Abandoned) return false;
  request.state = Request::None;
  engine::Log::Infof("The ad service's answer to the {} request came after the game went on without it; ignored", what);
  return true;
}

void AdMediationManager::GiveUp(Pending& request, Callback& skipped, const char* what) {
  if (request.state != Request::Waiting) return;
  if (engine::Engine::Current().time().unscaledTime - request.askedAt < answerTimeout) return;
  request.state = Request::Abandoned;
  engine::Log::Warningf("The ad service did not answer the {} request in {:.0f} s; going on without it", what,
                        answerTimeout);
  Run(skipped);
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
  if (stepsAside) return;
  GiveUp(interstitialRequest, skippedInterstitialCallback, "interstitial");
  GiveUp(rewardedRequest, skippedRVCallback, "rewarded video");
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
  engine::Log::Info("Checking the integration of the ad mediation service");
  AdService::ValidateIntegration();
  AdService::ShouldTrackNetworkState(false);
  // The banner stays at the bottom from here on.
  AdService::LoadBanner(sdk::ads::BannerSize::Banner, sdk::ads::BannerPosition::Bottom);
  auto& n = AdService::Events();
  engine::Ref<AdMediationManager> self(this);
  auto on = [self](auto method) {
    return [self, method](auto&&... args) {
      if (AdMediationManager* m = self.Get()) (m->*method)(args...);
    };
  };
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
  if (DropLate(interstitialRequest, "interstitial")) return;
  interstitialRequest.state = Request::Answered;
  AdService::ShowInterstitial();
  ++interstitialVideosWatched;
  Publish(AdEventKind::InterstitialOpen, "interstitial");
}

void AdMediationManager::IntersticialAdClickedEvent() { Publish(AdEventKind::InterstitialClick, "interstitial"); }

void AdMediationManager::InterstitialAdLoadFailedEvent(const sdk::ads::AdError& error) {
  if (DropLate(interstitialRequest, "interstitial")) return;
  interstitialRequest.state = Request::None;
  engine::Log::Info("error: " + error.ToString() + "     failed to load interstitial " + error.description);
  EventManager::TriggerEvent("Interstitial Failed To Load");
  Run(skippedInterstitialCallback);
}

void AdMediationManager::InterstitialAdShowFailedEvent(const sdk::ads::AdError& error) {
  interstitialRequest.state = Request::None;
  engine::Log::Info("error: " + error.ToString() + "     failed to show interstitial " + error.description);
  Run(failedInterstitialCallback);
}

void AdMediationManager::InterstitialAdOpenedEvent() { EventManager::TriggerEvent("Interstitial Opened"); }

void AdMediationManager::InterstitialAdClosedEvent() {
  interstitialRequest.state = Request::None;
  EventManager::TriggerEvent("Interstitial Closed");
  Run(successInterstitialCallback);
}

// ---- rewarded videos -----------------------------------------------------------

void AdMediationManager::RewardedVideoAdOpenedEvent() {}

void AdMediationManager::RewardedVideoAdClosedEvent() {
  if (std::exchange(closingLateVideo, false)) return;
  rewardedRequest.state = Request::None;
  Publish(AdEventKind::RewardedClose, "rewarded");
  // Closed before its reward: the requester hears of it, and the spinner goes.
  if (!rewardEarned) Run(skippedRVCallback);
}

void AdMediationManager::RewardedVideoAvailabilityChangedEvent(bool) {}

void AdMediationManager::RewardedVideoAdStartedEvent() {
  if (DropLate(rewardedRequest, "rewarded video")) {
    // The requester went on long ago: the video must not play over the game.
    closingLateVideo = true;
    AdService::CloseAd();
    closingLateVideo = false;
    return;
  }
  rewardedRequest.state = Request::Answered;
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
  if (DropLate(rewardedRequest, "rewarded video")) return;
  rewardedRequest.state = Request::None;
  engine::Log::Info("error: " + error.ToString() + "  Rewarded Video Ad Show FailedEvent " + error.description);
  if (failRVCallback) Run(failRVCallback);
  else EventManager::TriggerEvent("Error Popup", "The ad could not be loaded.");
}

void AdMediationManager::RewardedVideoAdClickedEvent(const sdk::ads::Placement&) {
  Publish(AdEventKind::RewardedClick, "rewarded");
}
