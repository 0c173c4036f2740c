// The ad service stand-in: fill, failure, pacing, the cards' timing, the
// queue of requests and, with a window, the card and the banner.
#include "sdk/ads/AdService.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/persist/JsonLinesQueue.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/ui/UiButton.h"
#include "sdk/ads/AdCard.h"
#include "sdk/attribution/AttributionService.h"

namespace {

using sdk::ads::AdError;
using sdk::ads::AdService;
using sdk::ads::Mode;

class AdServiceTest : public ::testing::Test {
 protected:
  AdServiceTest() { Fresh(); }
  void Fresh() {
    AdService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
    heard.clear();
    auto& n = AdService::Events();
    n.bannerLoaded.Add([this] { heard.push_back("bannerLoaded"); });
    n.bannerLoadFailed.Add([this](const AdError& e) { heard.push_back("bannerLoadFailed " + std::to_string(e.code)); });
    n.interstitialReady.Add([this] { heard.push_back("ready"); });
    n.interstitialLoadFailed.Add([this](const AdError& e) { heard.push_back("loadFailed " + std::to_string(e.code)); });
    n.interstitialShowFailed.Add([this](const AdError& e) { heard.push_back("showFailed " + std::to_string(e.code)); });
    n.interstitialOpened.Add([this] { heard.push_back("opened"); });
    n.interstitialClosed.Add([this] { heard.push_back("closed"); });
    n.rewardedAvailabilityChanged.Add([this](bool on) { heard.push_back(on ? "rewardedAvailable" : "rewardedGone"); });
    n.rewardedStarted.Add([this] { heard.push_back("rewardedStarted"); });
    n.rewardedRewarded.Add([this](const sdk::ads::Placement&) { heard.push_back("rewarded"); });
    n.rewardedClosed.Add([this] { heard.push_back("rewardedClosed"); });
    n.rewardedShowFailed.Add([this](const AdError& e) { heard.push_back("rewardedShowFailed " + std::to_string(e.code)); });
  }
  ~AdServiceTest() override {
    AdService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
  }
  // Runs the service's clock in frames of 0.05 s.
  static void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) AdService::Advance(0.05);
  }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  static std::vector<std::string> Queue() {
    std::vector<std::string> out;
    for (const auto& line : engine::JsonLinesQueue::ReadLines(AdService::QueueFile()))
      out.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
    return out;
  }
  void Start(Mode mode) {
    AdService::Config().mode = mode;
    AdService::Config().freeLevels = 0;
    AdService::Init();
    Run(1);
    Take();
  }

  engine::TemporaryDataDirectory dir;
  std::vector<std::string> heard;
};

TEST_F(AdServiceTest, InitialisedAfterItsLatencyAndTheAttributionServiceHears) {
  bool told = false;
  sdk::attribution::AttributionService::WhenAdServiceInitialized([&] { told = true; });
  AdService::Init();
  AdService::Init();
  Run(0.3);
  EXPECT_FALSE(AdService::IsInitialized());
  EXPECT_FALSE(told);
  Run(0.2);
  EXPECT_TRUE(AdService::IsInitialized());
  EXPECT_TRUE(told);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"init"}));
}

TEST_F(AdServiceTest, EachModeAnswersEveryKindOfRequest) {
  struct Case {
    Mode mode;
    std::vector<std::string> answers;
  };
  for (const Case& c : {Case{Mode::Fill, {"rewardedAvailable", "bannerLoaded", "ready"}},
                        Case{Mode::Fail, {"bannerLoadFailed 520", "loadFailed 520", "rewardedShowFailed 520"}},
                        Case{Mode::None, {"bannerLoadFailed 509", "loadFailed 509", "rewardedShowFailed 509"}}}) {
    SCOPED_TRACE(sdk::ads::ToString(c.mode));
    Fresh();
    AdService::Config().mode = c.mode;
    AdService::Config().freeLevels = 0;
    AdService::Init();
    Run(1);
    AdService::LoadBanner();
    Run(1);
    AdService::LoadInterstitial();
    Run(1);
    if (c.mode != Mode::Fill) AdService::ShowRewardedVideo();
    Run(0.5);
    std::vector<std::string> got = Take();
    if (c.mode != Mode::Fill) std::erase(got, "rewardedGone");
    EXPECT_EQ(got, c.answers);
    EXPECT_EQ(AdService::IsBannerShown(), false) << "loaded is not shown";
  }
}

TEST_F(AdServiceTest, AnInterstitialWithoutAWindowClosesItselfAfterItsDuration) {
  Start(Mode::Fill);
  AdService::LoadInterstitial();
  AdService::LoadInterstitial();  // asked again while loading: one answer
  Run(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"ready"}));
  AdService::ShowInterstitial();
  Run(0.1);
  EXPECT_TRUE(AdService::IsShowingAd());
  AdService::ShowInterstitial();  // nothing ready, and one showing
  Run(4.5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"opened", "showFailed 526"}));
  Run(1.1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"closed"}));
  EXPECT_FALSE(AdService::IsShowingAd());
  EXPECT_EQ(Queue(), (std::vector<std::string>{"init", "loadInterstitial", "loadInterstitial", "showInterstitial",
                                               "showInterstitial"}));
}

TEST_F(AdServiceTest, PacingCapsTheFirstLevelsAndAnyRequestTooSoonAfterTheLast) {
  AdService::Init();
  Run(1);
  Take();
  auto request = [this] {
    AdService::LoadInterstitial();
    Run(1);
    std::vector<std::string> got = Take();
    if (got == std::vector<std::string>{"ready"}) {
      AdService::ShowInterstitial();
      Run(6);
      Take();
      return std::string("shown");
    }
    return got.empty() ? std::string("nothing") : got.front();
  };
  EXPECT_EQ(request(), "loadFailed 524");  // first finished level
  EXPECT_EQ(request(), "loadFailed 524");  // second
  EXPECT_EQ(request(), "shown");
  Run(50);
  EXPECT_EQ(request(), "loadFailed 524") << "under a minute since the last one closed";
  Run(10);
  EXPECT_EQ(request(), "shown");
}

TEST_F(AdServiceTest, ARewardedVideoRewardsAtItsEndUnlessClosedBefore) {
  Start(Mode::Fill);
  AdService::ShowRewardedVideo();
  Run(0.3);
  EXPECT_TRUE(Take().empty()) << "the video starts after the latency";
  Run(9.5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"rewardedGone", "rewardedStarted", "rewarded", "rewardedClosed",
                                              "rewardedAvailable"}));
  AdService::ShowRewardedVideo();
  Run(3);
  AdService::CloseAd();
  Run(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"rewardedGone", "rewardedStarted", "rewardedClosed", "rewardedAvailable"}));
}

TEST_F(AdServiceTest, TimeStandsStillInTheBackground) {
  Start(Mode::Fill);
  AdService::LoadInterstitial();
  AdService::OnPause(true);
  Run(5);
  EXPECT_TRUE(Take().empty());
  AdService::OnPause(false);
  Run(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"ready"}));
}

TEST_F(AdServiceTest, WithAWindowTheCardWaitsForItsCloseButton) {
  engine::Engine eng;
  AdService::SetWindowed(true);
  Start(Mode::Fill);
  AdService::LoadBanner();
  Run(1);
  AdService::DisplayBanner();
  Run(0.1);
  engine::GameObject* root = sdk::ads::AdCard::Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetScene(), eng.PersistentScene()) << "the adverts outlive scene loads";
  auto child = [&](const char* path) { return eng.FindObjectByName(path); };
  ASSERT_NE(child("Banner"), nullptr);

  AdService::LoadInterstitial();
  Run(1);
  AdService::ShowInterstitial();
  Run(2);
  ASSERT_NE(child("Advert"), nullptr);
  EXPECT_EQ(child("Close Advert"), nullptr) << "no close button during the countdown";
  Run(10);
  EXPECT_TRUE(AdService::IsShowingAd()) << "a player closes the card in a window";
  engine::GameObject* close = child("Close Advert");
  ASSERT_NE(close, nullptr);
  close->GetComponent<engine::UiButton>()->Click();
  Run(0.1);
  EXPECT_FALSE(AdService::IsShowingAd());
  EXPECT_EQ(child("Advert"), nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"bannerLoaded", "ready", "opened", "closed"}));
  AdService::HideBanner();
  Run(0.1);
  EXPECT_EQ(child("Banner"), nullptr);
}

}  // namespace
