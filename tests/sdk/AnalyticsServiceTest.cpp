/*
 * Sends events through the analytics service and compares the queue file with the expected text,
 * so field names, their order and the number format are all fixed here. The fixture's clock is why
 * the expected lines carry time 1000. The later tests cover the cap, a change of data folder and a
 * queue that can't be written.
 */
#include "sdk/analytics/AnalyticsService.h"

#include "SdkQueueFixture.h"

namespace {

using sdk::analytics::AnalyticsService;
using sdk::analytics::ProgressionStatus;
using sdk::analytics::ResourceFlowType;

using AnalyticsServiceTest = SdkQueueTest;

TEST_F(AnalyticsServiceTest, KeepsEveryEventAsOneLineInTheDataDirectory) {
  EXPECT_EQ(AnalyticsService::QueueFile(), dir.Path() / "analytics-queue.jsonl");
  AnalyticsService::Initialize();
  AnalyticsService::Initialize();  // one-time: the second call keeps nothing
  AnalyticsService::AddProgressionEvent(ProgressionStatus::Complete, "Track01 started");
  // The empty middle part must stay, or "c" would move up to second place. Trailing parts that
  // aren't given are left out, as in the line before.
  AnalyticsService::AddProgressionEvent(ProgressionStatus::Fail, "a", "", "c");
  AnalyticsService::AddDesignEvent("RewardedAd:TotalWatched");
  // The amount is a float but must be written as 0.1; plainly widened to double it would print as
  // 0.10000000149011612.
  AnalyticsService::AddResourceEvent(ResourceFlowType::Sink, "Coins", 0.1f, "Spent", "Shop");
  EXPECT_TRUE(AnalyticsService::IsInitialized());
  EXPECT_EQ(Lines(AnalyticsService::QueueFile()),
            (std::vector<std::string>{
                R"({"event":"initialize","time":1000})",
                R"({"event":"progression","status":"Complete","progression":["Track01 started"],"time":1000})",
                R"({"event":"progression","status":"Fail","progression":["a","","c"],"time":1000})",
                R"({"event":"design","eventId":"RewardedAd:TotalWatched","time":1000})",
                R"({"event":"resource","flowType":"Sink","currency":"Coins","amount":0.1,"itemType":"Spent","itemId":"Shop","time":1000})",
            }));
}

TEST_F(AnalyticsServiceTest, QueueIsCappedAndFollowsTheDataDirectory) {
  AnalyticsService::SetQueueCapacity(10);
  for (int i = 0; i < 30; ++i) AnalyticsService::AddDesignEvent("e" + std::to_string(i));
  const auto lines = Lines(AnalyticsService::QueueFile());
  // Trimming may leave fewer than ten lines, so the checks are the upper limit and that the newest
  // event survives.
  EXPECT_LE(lines.size(), 10u);
  EXPECT_EQ(lines.back(), R"({"event":"design","eventId":"e29","time":1000})");

  // The newer folder takes over while the first still exists, so the path can't be remembered from
  // earlier events.
  engine::TemporaryDataDirectory other;
  AnalyticsService::AddDesignEvent("moved");
  EXPECT_EQ(Lines(other.Path() / "analytics-queue.jsonl").size(), 1u);
}

TEST_F(AnalyticsServiceTest, AnUnwritableQueueCostsTheEventNotTheGame) {
  // The queue's place is taken by a folder.
  engine::FileAccess::CreateDirectories(AnalyticsService::QueueFile() / "x");
  engine::Log::Capture log;
  EXPECT_NO_THROW(AnalyticsService::AddDesignEvent("lost"));
  EXPECT_TRUE(log.ContainsText("events are not kept"));
}

}  // namespace
