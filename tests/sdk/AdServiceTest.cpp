// The ad service stand-in: fill, failure, pacing, the cards' timing, the
// queue of requests and, with a window, the card and the banner.
#include "sdk/ads/AdService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/JsonLinesQueue.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "sdk/ads/AdCard.h"
#include "sdk/attribution/AttributionService.h"

namespace {

using sdk::ads::AdError;
using sdk::ads::AdService;
using sdk::ads::Mode;

// Runs the service's clock in frames of 0.05 s.
void AdServiceTest_Run(double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += 0.05) AdService::Advance(0.05);
}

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
  static void Run(double seconds) { AdServiceTest_Run(seconds); }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  static std::vector<std::string> Queue() {
    std::vector<std::string> out;
    for (const auto& line : engine::JsonLinesQueue::ReadLines(AdService::QueueFile()))
      out.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
    return out;
  }
  void Start(Mode mode) {
    AdService::Config().mode = mode;
    AdService::Config().racesBetween = 1;
    AdService::Init();
    Run(1);
    Take();
  }

  // Members are built before the constructor's body and destroyed after the destructor's, so both
  // resets run while the temporary folder is in place.
  engine::TemporaryDataDirectory dir;
  std::vector<std::string> heard;
};

TEST_F(AdServiceTest, InitialisedAfterItsLatencyAndTheAttributionServiceHears) {
  bool told = false;
  sdk::attribution::AttributionService::WhenAdServiceInitialized([&] { told = true; });
  AdService::Init();
  // The second call arrives while the first is still pending. It must not queue another line,
  // hence the single "init" at the end.
  AdService::Init();
  Run(0.3);
  EXPECT_FALSE(AdService::IsInitialized());
  EXPECT_FALSE(told);
  // Brings the clock to 0.5 s, so the latency must lie above 0.3 s and at most 0.5 s.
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
    AdService::Config().racesBetween = 1;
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
  // The first advert has now run for 4.6 s and is still open; the next 1.1 s take it to 5.7 s, by
  // which time it must have closed. The refused second request neither closes nor restarts it.
  Run(4.5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"opened", "showFailed 526"}));
  Run(1.1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"closed"}));
  EXPECT_FALSE(AdService::IsShowingAd());
  // The queue records requests, not outcomes: the repeated load and the refused show each have a
  // line.
  EXPECT_EQ(Queue(), (std::vector<std::string>{"init", "loadInterstitial", "loadInterstitial", "showInterstitial",
                                               "showInterstitial"}));
}

// What one request (a finished race) comes to: "shown" (the advert plays
// and closes) or the capped load failure. A request takes 1 s of play, an
// advert 7 s (it closes 0.5 s before the end).
std::string Request(std::vector<std::string>& heard) {
  AdService::LoadInterstitial();
  AdServiceTest_Run(1);
  std::vector<std::string> got = std::exchange(heard, {});
  if (got == std::vector<std::string>{"ready"}) {
    AdService::ShowInterstitial();
    AdServiceTest_Run(6);
    heard.clear();
    return "shown";
  }
  return got.empty() ? std::string("nothing") : got.front();
}

// The pacing of one device, race after race: one advert in three finished
// races at most, none within 90 s of play of the last one's close; quitting
// and starting again at any point changes nothing.
TEST_F(AdServiceTest, PacingHoldsAcrossRestarts) {
  struct Step {
    double play;  // seconds of racing before the request
    const char* outcome;
  } steps[] = {
      {40, "loadFailed 524"},  // race 1 of a fresh install
      {40, "loadFailed 524"},  // 2
      {40, "shown"},           // 3
      {40, "loadFailed 524"},  // 1 since the advert
      {40, "loadFailed 524"},  // 2
      {40, "shown"},           // 3, and 121 s after its close
      {20, "loadFailed 524"},  // 1
      {20, "loadFailed 524"},  // 2
      {20, "loadFailed 524"},  // 3 races, but 62.5 s since the close
      {25, "loadFailed 524"},  // 88.5 s
      {1.2, "shown"},          // 90.7 s: a restart that lost the second after a request would make it 89.7
      {5, "loadFailed 524"},
  };
  struct Variant {
    const char* name;
    std::function<bool(std::size_t step)> restartBefore;
  } variants[] = {
      {"one run", [](std::size_t) { return false; }},
      {"a restart before every race", [](std::size_t) { return true; }},
      {"restarts right after each advert", [&steps](std::size_t i) { return i > 0 && steps[i - 1].outcome == std::string("shown"); }},
      {"restarts just before each advert", [&steps](std::size_t i) { return steps[i].outcome == std::string("shown"); }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    engine::TemporaryDataDirectory device;
    std::optional<engine::Engine> process;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      double play = steps[i].play;
      if (i == 0 || v.restartBefore(i)) {
        process.reset();  // the game quits; a new process on the same device has only the files
        Fresh();
        process.emplace();
        AdService::Init();
        AdServiceTest_Run(1);  // starting up is a second of the race's time
        play -= 1;
      }
      Run(play);
      heard.clear();
      EXPECT_EQ(Request(heard), steps[i].outcome) << "race " << i + 1;
    }
  }
}

TEST_F(AdServiceTest, ADamagedPacingFileIsSetAsideAndTheBackupHolds) {
  AdService::Init();
  Run(1);
  Take();
  EXPECT_EQ(Request(heard), "loadFailed 524");
  EXPECT_EQ(Request(heard), "loadFailed 524");  // the file says 2, its backup 1
  const std::filesystem::path file = AdService::PacingFile();
  EXPECT_EQ(file.parent_path(), AdService::QueueFile().parent_path()) << "beside the queue";
  EXPECT_EQ(file.filename(), "ads-pacing.json");
  engine::FileAccess::WriteAtomically(file, "{\"racesSinceLast\":");
  engine::Log::Capture log;
  Fresh();
  AdService::Init();
  Run(1);
  Take();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].text.find("not valid JSON"), std::string::npos) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[0].text.find("using the backup"), std::string::npos) << log.Lines()[0].text;
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().starts_with("ads-pacing.json.damaged-")) ++aside;
  EXPECT_EQ(aside, 1) << "kept, not deleted";
  EXPECT_EQ(Request(heard), "loadFailed 524") << "the backup's count: 2 races";
  EXPECT_EQ(Request(heard), "shown");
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
  // Five seconds would be ample for the load if the clock ran, as the single second after resuming
  // shows.
  Run(5);
  EXPECT_TRUE(Take().empty());
  AdService::OnPause(false);
  Run(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"ready"}));
}

TEST_F(AdServiceTest, WithAWindowTheCardWaitsForItsCloseButton) {
  // The card and banner are built as objects in this engine, so it must exist before they are
  // shown.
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
  // Twelve seconds in all, well past the point where an advert without a window closes itself.
  Run(10);
  EXPECT_TRUE(AdService::IsShowingAd()) << "a player closes the card in a window";
  engine::GameObject* close = child("Close Advert");
  ASSERT_NE(close, nullptr);
  // Clicks the real button, so the path from the card back to the service is tested too, not just
  // CloseAd.
  close->GetComponent<engine::UiButton>()->Click();
  Run(0.1);
  EXPECT_FALSE(AdService::IsShowingAd());
  EXPECT_EQ(child("Advert"), nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"bannerLoaded", "ready", "opened", "closed"}));
  AdService::HideBanner();
  Run(0.1);
  EXPECT_EQ(child("Banner"), nullptr);
}

// The advert's "PLAY FREE" and the banner's button answer a tap: the click
// is kept in the queue and a note says the store would open; the player
// stays where they were. The rest of the card takes no clicks.
TEST_F(AdServiceTest, TheAdvertsButtonsAnswerATapOnTheDeviceItself) {
  engine::Engine eng;
  AdService::SetWindowed(true);
  Start(Mode::Fill);
  int heardClicks = 0;
  AdService::Events().bannerClicked.Add([&] { ++heardClicks; });
  AdService::Events().interstitialClicked.Add([&] { ++heardClicks; });
  AdService::LoadBanner();
  Run(1);
  AdService::DisplayBanner();
  Run(0.1);
  engine::Transform& root = sdk::ads::AdCard::Root()->transform();
  auto at = [&](const char* path) -> engine::GameObject& {
    engine::Transform* t = root.Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->gameObject();
  };
  auto clicks = [] {
    std::vector<std::string> out;
    for (const auto& line : engine::JsonLinesQueue::ReadLines(AdService::QueueFile()))
      if (auto j = nlohmann::json::parse(line); j["event"] == "click") out.push_back(j["placement"]);
    return out;
  };
  auto note = [&](const char* path) {
    engine::GameObject& n = at(path);
    return n.ActiveInHierarchy() ? n.transform().Find("Label")->gameObject().GetComponent<engine::UiLabel>()->Text()
                                 : std::string();
  };

  at("Banner/Play").GetComponent<engine::UiButton>()->Click();
  EXPECT_EQ(clicks(), std::vector<std::string>{"banner"});
  EXPECT_EQ(note("Store Note"), "the store opens here");
  Run(AdService::storeNoteSeconds + 0.1);
  EXPECT_EQ(note("Store Note"), "") << "the note goes by itself";

  AdService::LoadInterstitial();
  Run(1);
  AdService::ShowInterstitial();
  Run(1);
  EXPECT_EQ(at("Advert/Card").GetComponent<engine::UiButton>(), nullptr) << "only the button is a link";
  EXPECT_EQ(note("Advert/Card/Store Note"), "");
  at("Advert/Card/Play Now").GetComponent<engine::UiButton>()->Click();
  EXPECT_EQ(clicks(), (std::vector<std::string>{"banner", "interstitial"}));
  EXPECT_EQ(note("Advert/Card/Store Note"), "the store opens here");
  EXPECT_TRUE(AdService::IsShowingAd()) << "the player stays on the advert";
  EXPECT_EQ(heardClicks, 2);

  // The house advert speaks for another game of the studio, not this one.
  std::string product = engine::Application::ProductName();
  for (char& c : product) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* label : {"Advert/Card/Title", "Advert/Card/Tagline", "Banner/Text"}) {
    std::string text = at(label).GetComponent<engine::UiLabel>()->Text();
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(text.find(product), std::string::npos) << label << ": " << text;
  }
}

}  // namespace
