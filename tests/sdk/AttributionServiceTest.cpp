/*
 * Checks the text of the attribution queue, its cap, and the callbacks that wait for the ad
 * service. Callbacks registered early are held until the ad service reports ready, then run in
 * order; later ones run inside the registering call. Time 2000 in the lines comes from the
 * fixture's clock, which differs from the analytics one.
 */
#include "sdk/attribution/AttributionService.h"

#include "SdkQueueFixture.h"

namespace {

using sdk::attribution::AdEventKind;
using sdk::attribution::AttributionService;
using sdk::attribution::ElementEventKind;

using AttributionServiceTest = SdkQueueTest;

TEST_F(AttributionServiceTest, KeepsCustomUserAndAdEventsWithAbsentValuesAsNull) {
  EXPECT_EQ(AttributionService::QueueFile(), dir.Path() / "attribution-queue.jsonl");
  AttributionService::TrackCustomEvent("Level 12 Won");
  // An absent value is written as null rather than left out, so the line keeps the same fields.
  AttributionService::TrackElementEvent(ElementEventKind::ButtonClick, "Shop", std::nullopt);
  AttributionService::TrackAdEvent(AdEventKind::InterstitialOpen, "sdk", std::nullopt, "interstitial");
  EXPECT_EQ(Lines(AttributionService::QueueFile()),
            (std::vector<std::string>{
                R"({"event":"custom","name":"Level 12 Won","time":2000})",
                R"({"event":"user","kind":"buttonClick","elementName":"Shop","elementId":null,"time":2000})",
                R"({"event":"ad","kind":"interstitialOpen","adSdk":"sdk","adNetwork":null,"placement":"interstitial","time":2000})",
            }));
}

TEST_F(AttributionServiceTest, AdServiceCallbacksRunOnceWhenItIsReadyOrAtOnceAfter) {
  std::vector<std::string> ran;
  AttributionService::WhenAdServiceInitialized([&] { ran.push_back("first"); });
  AttributionService::WhenAdServiceInitialized([&] {
    ran.push_back("second");
    // Registers from inside a running callback. The nested one must run within the same
    // notification, neither lost nor left for the next.
    AttributionService::WhenAdServiceInitialized([&] { ran.push_back("nested"); });
  });
  EXPECT_TRUE(ran.empty());
  AttributionService::NotifyAdServiceInitialized();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "nested"}));
  // A repeated notification finds nothing left to run, so the count stays at three.
  AttributionService::NotifyAdServiceInitialized();
  EXPECT_EQ(ran.size(), 3u);
  AttributionService::WhenAdServiceInitialized([&] { ran.push_back("late"); });
  EXPECT_EQ(ran.back(), "late");
}

TEST_F(AttributionServiceTest, QueueIsCapped) {
  AttributionService::SetQueueCapacity(5);
  // Twelve events against a cap of five: the oldest are dropped and "11", the last, must remain.
  for (int i = 0; i < 12; ++i) AttributionService::TrackCustomEvent(std::to_string(i));
  const auto lines = Lines(AttributionService::QueueFile());
  EXPECT_LE(lines.size(), 5u);
  EXPECT_EQ(lines.back(), R"({"event":"custom","name":"11","time":2000})");
}

}  // namespace
