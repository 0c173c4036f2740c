// The game's ad manager over the ad service stand-in: what each flow
// announces on the event manager, which callbacks run, the spinner, the
// banner, and one manager for the whole run.
#include "game/services/AdMediationManager.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/JsonLinesQueue.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/platform/Platform.h"
#include "game/services/AdLoadingScreenView.h"
#include "game/services/EventManager.h"
#include "sdk/ads/AdService.h"
#include "sdk/attribution/AttributionService.h"

namespace {

using sdk::ads::AdService;

// Events that carry no argument. \"Error Popup\" is listened to separately because its listener
// receives a text.
const char* const kNames[] = {"Interstitial Loading", "Interstitial Failed To Load", "Interstitial Opened",
                              "Interstitial Closed", "Rewarded Ad Watched"};

class AdManagerTest : public ::testing::Test {
 protected:
  AdManagerTest() {
    AdService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
    AdMediationManager::ResetForTests();
    AdService::Config().racesBetween = 1;
    AdService::Config().minSecondsBetween = 0;
    eng.SetFixedFrameTime(0.05f);
    eng.Subsystem<engine::Platform>();
    eng.RegisterScene("Main", [this](engine::Scene) {
      eng.CreateObject("Event Manager")->AddComponent<EventManager>();
      eng.CreateObject("Ad Mediation Manager")->AddComponent<AdMediationManager>();
      engine::GameObject* screen = eng.CreateObject("Ad Loading Screen");
      eng.CreateObject("Spinner", &screen->transform())->SetActive(false);
      screen->AddComponent<AdLoadingScreenView>();
    });
    Load();
    eng.RunFor(1.0f);  // the service starts, the banner loads
    for (const char* name : kNames)
      EventManager::StartListening(name, EventListener<>({this}, [this, name] { heard.push_back(name); }));
    EventManager::StartListening("Error Popup", EventListener<std::string>({this}, [this](std::string text) {
                                   heard.push_back("Error Popup: " + text);
                                 }));
  }
  ~AdManagerTest() override {
    AdService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
    AdMediationManager::ResetForTests();
  }
  void Load() {
    eng.LoadScene("Main");
    eng.Frame();
  }
  // A callback that notes its name and whether the spinner was still up.
  AdMediationManager::Callback Note(const std::string& name) {
    return [this, name] { heard.push_back(name + (AdLoadingScreenView::SpinnerShown() ? " (spinner up)" : "")); };
  }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  static int AttributionLines(const std::string& kind) {
    int n = 0;
    for (const auto& line : engine::JsonLinesQueue::ReadLines(sdk::attribution::AttributionService::QueueFile()))
      if (nlohmann::json::parse(line).value("kind", "") == kind) ++n;
    return n;
  }

  // Declared before the engine, so it is created first and removed last: the directory exists for
  // as long as the engine may write to it.
  engine::TemporaryDataDirectory dir;
  engine::Engine eng;
  std::vector<std::string> heard;
};

TEST_F(AdManagerTest, AnInterstitialThatLoadsAndClosesRunsSuccessThenHidesTheSpinner) {
  AdMediationManager::ShowInterstitial(Note("success"), Note("fail"), Note("skipped"));
  // The spinner comes up within the call itself, before any frame has run.
  EXPECT_TRUE(AdLoadingScreenView::SpinnerShown());
  eng.RunFor(7.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Interstitial Loading", "Interstitial Opened", "Interstitial Closed",
                                              "success (spinner up)"}));
  EXPECT_FALSE(AdLoadingScreenView::SpinnerShown());
  EXPECT_EQ(AdMediationManager::interstitialVideosWatched, 1);
  EXPECT_EQ(AttributionLines("interstitialOpen"), 1);
}

// A load that fails ends in the skipped callback, not in the fail callback. Both modes, Fail and
// None, must take the same way.
TEST_F(AdManagerTest, AFailedLoadRunsTheSkipPath) {
  for (sdk::ads::Mode mode : {sdk::ads::Mode::Fail, sdk::ads::Mode::None}) {
    SCOPED_TRACE(sdk::ads::ToString(mode));
    AdService::Config().mode = mode;
    // A new capture for each mode, so a message from the first pass cannot satisfy the second.
    engine::Log::Capture log;
    AdMediationManager::ShowInterstitial(Note("success"), Note("fail"), Note("skipped"));
    eng.RunFor(1.0f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Interstitial Loading", "Interstitial Failed To Load",
                                                "skipped (spinner up)"}));
    EXPECT_FALSE(AdLoadingScreenView::SpinnerShown());
    EXPECT_TRUE(log.ContainsText("failed to load interstitial"));
  }
  EXPECT_EQ(AdMediationManager::interstitialVideosWatched, 0);
}

// Each request announces its loading, but one advert opens, and of the callbacks those of the
// later request are the ones that run.
TEST_F(AdManagerTest, ASecondRequestReplacesTheFirstAndRunsOnce) {
  AdMediationManager::ShowInterstitial(Note("first"), Note("first"), Note("first"));
  AdMediationManager::ShowInterstitial(Note("second"), Note("second"), Note("second"));
  eng.RunFor(8.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Interstitial Loading", "Interstitial Loading", "Interstitial Opened",
                                              "Interstitial Closed", "second (spinner up)"}));
  // No callbacks at all: the spinner still comes and goes.
  AdMediationManager::ShowInterstitial(nullptr, nullptr, nullptr);
  EXPECT_TRUE(AdLoadingScreenView::SpinnerShown());
  eng.RunFor(8.0f);
  EXPECT_FALSE(AdLoadingScreenView::SpinnerShown());
}

TEST_F(AdManagerTest, RewardedVideos) {
  AdMediationManager::ShowRewardedVideo(Note("rewarded"), Note("failed"), Note("skipped"));
  eng.RunFor(10.0f);
  // Unlike for interstitials, no loading or opening is announced, and the callback runs before the
  // event.
  EXPECT_EQ(Take(), (std::vector<std::string>{"rewarded (spinner up)", "Rewarded Ad Watched"}));
  EXPECT_EQ(AdMediationManager::rewardedVideosWatched, 1);

  // Closed before the reward: the skipped callback, and the spinner goes.
  AdMediationManager::ShowRewardedVideo(Note("rewarded"), Note("failed"), Note("skipped"));
  // Long enough for the video to be up, too short for the reward to be earned.
  eng.RunFor(2.0f);
  AdService::CloseAd();
  // Also gives the next video time to load, while the service still delivers; the test request
  // below relies on it.
  eng.RunFor(10.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"skipped (spinner up)"}));
  EXPECT_FALSE(AdLoadingScreenView::SpinnerShown());

  // A failed show after the test request, which stores no callbacks.
  AdService::Config().mode = sdk::ads::Mode::None;
  AdMediationManager::Current()->ShowRewardedVideoTest();  // the video loaded before plays, with no callbacks
  eng.RunFor(10.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Rewarded Ad Watched"}));
  // With mode None no further video was loaded, so this one fails. The callbacks of the earlier
  // requests must not run again for it.
  AdMediationManager::Current()->ShowRewardedVideoTest();  // nothing to show now
  eng.RunFor(1.0f);
  AdMediationManager::ShowRewardedVideo(Note("rewarded"), Note("failed"), Note("skipped"));
  eng.RunFor(1.0f);
  // Two failed requests stand behind this list, yet it holds a single popup and a single callback,
  // and the popup comes first.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Error Popup: The ad could not be loaded.", "failed (spinner up)"}));
}

TEST_F(AdManagerTest, EveryRequestLeadsOnWhateverTheServiceDoes) {
  // Ready, but not to be shown (a rewarded video is up): the fail callback.
  AdMediationManager::ShowRewardedVideo(nullptr, nullptr, nullptr);
  eng.RunFor(0.5f);
  // The interstitial loads but cannot be shown while the video is up. That is the fail callback,
  // whereas a failed load gives skipped.
  AdMediationManager::ShowInterstitial(Note("success"), Note("fail"), Note("skipped"));
  eng.RunFor(1.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Interstitial Loading", "fail (spinner up)"}));
  eng.RunFor(10.0f);
  // Drops what the rewarded video reported as it ended, so the next check starts from an empty
  // list.
  Take();

  // No answer at all: the skip path once the wait is over.
  AdService::Config().latency = 1000;
  engine::Log::Capture log;
  AdMediationManager::ShowInterstitial(Note("success"), Note("fail"), Note("skipped"));
  // The two runs stop 1 s before and 1 s after the limit, so the test follows answerTimeout if its
  // value changes.
  eng.RunFor(static_cast<float>(AdMediationManager::answerTimeout) - 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Interstitial Loading"}));
  eng.RunFor(2.0f);
  // Running out of time calls the skipped callback without announcing \"Interstitial Failed To
  // Load\".
  EXPECT_EQ(Take(), (std::vector<std::string>{"skipped (spinner up)"}));
  EXPECT_TRUE(log.ContainsText("did not answer"));

  // No manager alive: at once.
  eng.UnloadScene(eng.PersistentScene());
  AdMediationManager::ShowInterstitial(Note("success"), Note("fail"), Note("skipped"));
  // No frame is run before this check: without a manager the callback must come inside the call,
  // or the caller would wait forever.
  EXPECT_EQ(Take(), (std::vector<std::string>{"skipped (spinner up)"}));
}

TEST_F(AdManagerTest, TheServiceHearsWhenTheGameGoesToTheBackground) {
  AdMediationManager::ShowInterstitial(Note("success"), nullptr, nullptr);
  // Goes to the background before any frame has run, so the request is still unanswered.
  eng.Subsystem<engine::Platform>().SetBackground(true);
  eng.RunFor(10.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Interstitial Loading"})) << "no advert plays in the background";
  eng.Subsystem<engine::Platform>().SetBackground(false);
  // No new request is made: the one from before the background is kept and carried through.
  eng.RunFor(7.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Interstitial Opened", "Interstitial Closed", "success (spinner up)"}));
}

TEST_F(AdManagerTest, PauseAndSettingsHideTheBannerUntilTheyAreDone) {
  // Already shown, because the fixture ran the service for a second.
  EXPECT_TRUE(AdService::IsBannerShown());
  EventManager::TriggerEvent("Pause Game");
  EXPECT_FALSE(AdService::IsBannerShown());
  EventManager::TriggerEvent("Resume Game");
  EXPECT_TRUE(AdService::IsBannerShown());

  // A banner that loads while hidden stays hidden.
  EventManager::TriggerEvent("Settings Window Opened");
  // A newly loaded banner would normally appear, so the manager has to remember that it is hiding
  // and apply that to the new one too.
  AdService::LoadBanner();
  eng.RunFor(1.0f);
  EXPECT_FALSE(AdService::IsBannerShown());
  EXPECT_TRUE(AdMediationManager::Current()->BannerHidden());
  EventManager::TriggerEvent("Settings Window Closed");
  EXPECT_TRUE(AdService::IsBannerShown());
}

TEST_F(AdManagerTest, ReloadedMainScenesKeepOneManagerAndOneReloadPerAdvert) {
  AdMediationManager* first = AdMediationManager::Current();
  // Each load creates another manager object; the newcomers must give way so that the first one,
  // with its state, stays current.
  for (int i = 0; i < 3; ++i) Load();
  eng.RunFor(1.0f);
  EXPECT_EQ(AdMediationManager::Current(), first);
  EXPECT_EQ(eng.FindObjectsOfType<AdMediationManager>().size(), 1u);
  int reloads = 0;
  // Passed for all three outcomes, so a second callback of whatever kind would raise the count. It
  // captures the local counter by reference and must therefore run before the test ends.
  AdMediationManager::Callback reload = [&] {
    ++reloads;
    // Loads Main from inside the manager's own callback: the manager and the spinner handling must
    // cope with the screen being replaced at that moment.
    eng.LoadScene("Main");
  };
  AdMediationManager::ShowInterstitial(reload, reload, reload);
  eng.RunFor(8.0f);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(AdMediationManager::interstitialVideosWatched, 1);
  // The spinner of the scene loaded last answers for the next request.
  AdMediationManager::ShowInterstitial(nullptr, nullptr, nullptr);
  EXPECT_TRUE(AdLoadingScreenView::SpinnerShown());
}

// A request the service leaves unanswered too long is over: whether the
// answer was slow (the latency) or held back while the game was in the
// background (the service's clock stands still there, the time-out's does
// not), it comes to nothing when it does come, and the next request is
// served as usual.
struct LateAnswer {
  bool rewarded;
  bool background;  // else a slow service
};

class AdManagerLateTest : public AdManagerTest, public ::testing::WithParamInterface<LateAnswer> {
 protected:
  void Ask() {
    if (GetParam().rewarded) AdMediationManager::ShowRewardedVideo(Note("success"), Note("fail"), Note("skipped"));
    else AdMediationManager::ShowInterstitial(Note("success"), Note("fail"), Note("skipped"));
  }
  engine::Platform& platform() { return eng.Subsystem<engine::Platform>(); }
};

TEST_P(AdManagerLateTest, ARequestGivenUpIgnoresItsLateAnswer) {
  const LateAnswer c = GetParam();
  const auto timeout = static_cast<float>(AdMediationManager::answerTimeout);
  engine::Log::Capture log;
  if (c.background) {
    Ask();
    platform().SetBackground(true);
    eng.RunFor(timeout + 5);
    platform().SetBackground(false);
  } else {
    AdService::Config().latency = timeout + 5;
    Ask();
    eng.RunFor(timeout + 1);
  }
  std::vector<std::string> expected;
  if (!c.rewarded) expected.push_back("Interstitial Loading");
  expected.push_back("skipped (spinner up)");
  EXPECT_EQ(Take(), expected);
  EXPECT_FALSE(AdLoadingScreenView::SpinnerShown());
  EXPECT_TRUE(log.ContainsText("did not answer"));

  eng.RunFor(30.0f);  // the answer comes
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "nothing opens, closes or is watched";
  EXPECT_FALSE(AdService::IsShowingAd());
  EXPECT_FALSE(AdLoadingScreenView::SpinnerShown());
  EXPECT_EQ(AdMediationManager::interstitialVideosWatched + AdMediationManager::rewardedVideosWatched, 0);
  EXPECT_EQ(AttributionLines(c.rewarded ? "rewardedStart" : "interstitialOpen"), 0);
  EXPECT_TRUE(log.ContainsText("ignored"));

  // The next request is served as any other.
  AdService::Config().latency = 0.4f;
  eng.RunFor(30.0f);  // a rewarded video closed at once loads its successor
  Ask();
  eng.RunFor(10.0f);
  expected = c.rewarded ? std::vector<std::string>{"success (spinner up)", "Rewarded Ad Watched"}
                        : std::vector<std::string>{"Interstitial Loading", "Interstitial Opened", "Interstitial Closed",
                                                   "success (spinner up)"};
  EXPECT_EQ(Take(), expected);
}

INSTANTIATE_TEST_SUITE_P(Requests, AdManagerLateTest,
                         ::testing::Values(LateAnswer{false, false}, LateAnswer{false, true}, LateAnswer{true, false},
                                           LateAnswer{true, true}),
                         [](const auto& info) {
                           return std::string(info.param.rewarded ? "Rewarded" : "Interstitial") +
                                  (info.param.background ? "BackInFromTheBackground" : "SlowService");
                         });

// Whatever the service does, and however often it repeats itself
// afterwards, a request runs one of its callbacks, once.
TEST_F(AdManagerTest, EachRequestRunsOneCallbackExactlyOnce) {
  using sdk::ads::Mode;
  struct Case {
    const char* name;
    bool rewarded;
    Mode mode;
    float latency;
    bool closeEarly;  // the player closes the card before its end
    const char* runs;
  } cases[] = {
      {"interstitial shown", false, Mode::Fill, 0.4f, false, "success"},
      {"interstitial closed early", false, Mode::Fill, 0.4f, true, "success"},
      {"interstitial without network", false, Mode::Fail, 0.4f, false, "skipped"},
      {"interstitial without fill", false, Mode::None, 0.4f, false, "skipped"},
      {"interstitial unanswered", false, Mode::Fill, 100.0f, false, "skipped"},
      {"rewarded watched", true, Mode::Fill, 0.4f, false, "success"},
      {"rewarded closed early", true, Mode::Fill, 0.4f, true, "skipped"},
      {"rewarded unanswered", true, Mode::Fill, 100.0f, false, "skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdService::Config().mode = Mode::Fill;
    AdService::Config().latency = 0.4f;
    eng.RunFor(120.0f);  // whatever the last case left comes and goes
    AdService::Config().mode = c.mode;
    AdService::Config().latency = c.latency;
    std::map<std::string, int> runs;
    auto count = [&runs](const char* name) { return [&runs, name] { ++runs[name]; }; };
    if (c.rewarded) AdMediationManager::ShowRewardedVideo(count("success"), count("fail"), count("skipped"));
    else AdMediationManager::ShowInterstitial(count("success"), count("fail"), count("skipped"));
    if (c.closeEarly) {
      eng.RunFor(2.0f);
      AdService::CloseAd();
    }
    eng.RunFor(20.0f);
    // The service says it all again.
    auto& n = AdService::Events();
    const sdk::ads::AdError error{sdk::ads::errors::kNoFill, "No ads to show"};
    n.interstitialReady.Invoke();
    n.interstitialClosed.Invoke();
    n.interstitialLoadFailed.Invoke(error);
    n.interstitialShowFailed.Invoke(error);
    n.rewardedRewarded.Invoke(sdk::ads::Placement{});
    n.rewardedClosed.Invoke();
    n.rewardedShowFailed.Invoke(error);
    eng.RunFor(20.0f);
    AdService::CloseAd();
    eng.RunFor(1.0f);
    EXPECT_EQ(runs, (std::map<std::string, int>{{c.runs, 1}}));
    Take();
  }
  // With no manager alive: the skip path, at once and once.
  eng.UnloadScene(eng.PersistentScene());
  for (bool rewarded : {false, true}) {
    int skipped = 0, other = 0;
    auto note = [](int& n) { return [&n] { ++n; }; };
    if (rewarded) AdMediationManager::ShowRewardedVideo(note(other), note(other), note(skipped));
    else AdMediationManager::ShowInterstitial(note(other), note(other), note(skipped));
    EXPECT_EQ(skipped, 1) << rewarded;
    eng.RunFor(20.0f);
    EXPECT_EQ(skipped, 1) << rewarded;
    EXPECT_EQ(other, 0) << rewarded;
  }
}

}  // namespace
