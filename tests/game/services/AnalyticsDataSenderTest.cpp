/*
 * Checks the lines AnalyticsDataSender leaves in the analytics queue, compared as whole strings so
 * that key order and number format count too. Progression events are queued as soon as they are
 * sent. Resource and rewarded-ad events are cached first and reach the queue through
 * ConcactAndSendEvents, which empties both caches. Those caches belong to the class and outlive a
 * test, so the fixture clears them before and after, while its base resets the service behind the
 * queue.
 */
#include "game/services/AnalyticsDataSender.h"

#include "ServiceQueues.h"

namespace {

class AnalyticsDataSenderTest : public ServiceQueueTest {
 protected:
  // Runs after the base constructor has reset the service, so a test starts with neither queued
  // events nor entries cached by an earlier one.
  AnalyticsDataSenderTest() { AnalyticsDataSender::ClearCachesForTests(); }
  ~AnalyticsDataSenderTest() override { AnalyticsDataSender::ClearCachesForTests(); }

  // The amount is text placed without quotes, so the caller fixes the number format: "12.0"
  // matches a queued 12.0 but not a queued 12.
  static std::string Resource(const char* flow, const char* currency, const char* amount, const char* type,
                              const char* id) {
    return std::string(R"({"event":"resource","flowType":")") + flow + R"(","currency":")" + currency +
           R"(","amount":)" + amount + R"(,"itemType":")" + type + R"(","itemId":")" + id + R"("})";
  }
};

TEST_F(AnalyticsDataSenderTest, ProgressionLevelsFollowTheDeepestNonEmptyString) {
  // An empty string is dropped only when nothing follows it: "a", "", "c" keeps the gap as "",
  // while "a", "b", "" ends after "b". The first level stays even when empty, so three empty
  // strings give one empty level, not an empty array.
  struct Case {
    std::string p1, p2, p3;
    const char* levels;
  } cases[] = {
      {"Level_0 failed (Track01 0)", "", "", R"x(["Level_0 failed (Track01 0)"])x"},
      {"a", "b", "", R"(["a","b"])"},
      {"a", "", "c", R"(["a","","c"])"},
      {"a", "b", "c", R"(["a","b","c"])"},
      {"", "", "", R"([""])"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    AnalyticsDataSender::SendProgressionEvent(ProgressionStatus::Complete, c.p1, c.p2, c.p3);
    expected.push_back(std::string(R"({"event":"progression","status":"Complete","progression":)") + c.levels + "}");
  }
  // The queued line carries the status by name, so its number needs a check of its own.
  EXPECT_EQ(static_cast<int>(ProgressionStatus::Complete), 2);
  EXPECT_EQ(Analytics(), expected);
}

TEST_F(AnalyticsDataSenderTest, LikeResourceEventsMergeInNestedFirstSeenOrder) {
  // The three Source/Coins/Collected/Pickup entries add up to 5 + 5 + 2 = 12. The entry of 4
  // differs only in its flow and the one of 7 only in its item, so both stay separate.
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "Coins", 5, "Collected", "Pickup");
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "Gems", 1, "Collected", "Pickup");
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Sink, "Coins", 3, "Spent", "Shop");
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "Coins", 5, "Collected", "Pickup");
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Sink, "Coins", 4, "Collected", "Pickup");
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "Coins", 2, "Collected", "Pickup");
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "Coins", 7, "Collected", "Chest");
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "coins", 1, "Collected", "Pickup");
  // Caching merges nothing: the eight calls are still eight entries until they are sent.
  EXPECT_EQ(AnalyticsDataSender::CachedResourcesToSend().size(), 8u);
  AnalyticsDataSender::ConcactAndSendEvents();
  // Coins before Gems before coins; within Coins the Collected type (first
  // seen) before Spent, and within Collected Pickup before Chest; source
  // before sink as cached.
  EXPECT_EQ(Analytics(), (std::vector<std::string>{
                             Resource("Source", "Coins", "12.0", "Collected", "Pickup"),
                             Resource("Sink", "Coins", "4.0", "Collected", "Pickup"),
                             Resource("Source", "Coins", "7.0", "Collected", "Chest"),
                             Resource("Sink", "Coins", "3.0", "Spent", "Shop"),
                             Resource("Source", "Gems", "1.0", "Collected", "Pickup"),
                             Resource("Source", "coins", "1.0", "Collected", "Pickup"),
                         }));
  EXPECT_TRUE(AnalyticsDataSender::CachedResourcesToSend().empty());
}

TEST_F(AnalyticsDataSenderTest, SumsInDoublePrecisionBeforeRounding) {
  // 2^24 + 1 + 1 + ... in float would stay at 2^24.
  AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "C", 16777216.0f, "t", "i");
  for (int i = 0; i < 4; ++i) AnalyticsDataSender::CacheResourceEvent(ResourceFlowType::Source, "C", 1.0f, "t", "i");
  AnalyticsDataSender::ConcactAndSendEvents();
  // Above 2^24 a float moves in steps of 2, so 16777220 is exact in float as well; a wrong result
  // would come from the adding, not from the final rounding.
  EXPECT_EQ(Analytics(), (std::vector<std::string>{Resource("Source", "C", "16777220.0", "t", "i")}));
}

TEST_F(AnalyticsDataSenderTest, RewardedSourcesSendTwoDesignEventsEachEvenWithoutResources) {
  AnalyticsDataSender::CacheRewardedAdEvent(RewardedVideoSource::DoubleReward);
  AnalyticsDataSender::CacheRewardedAdEvent(RewardedVideoSource::SpinWheel);
  AnalyticsDataSender::CacheRewardedAdEvent(RewardedVideoSource::DoubleReward);
  AnalyticsDataSender::ConcactAndSendEvents();
  auto design = [](const char* id) { return std::string(R"({"event":"design","eventId":")") + id + "\"}"; };
  // Unlike resources, repeated sources are not merged: three cached ads give three pairs, in the
  // order cached.
  EXPECT_EQ(Analytics(), (std::vector<std::string>{design("RewardedAd:DoubleReward"), design("RewardedAd:TotalWatched"),
                                                   design("RewardedAd:SpinWheel"), design("RewardedAd:TotalWatched"),
                                                   design("RewardedAd:DoubleReward"), design("RewardedAd:TotalWatched")}));
  EXPECT_TRUE(AnalyticsDataSender::CachedRewardedAdsSources().empty());

  AnalyticsDataSender::ConcactAndSendEvents();  // both caches empty: nothing more
  EXPECT_EQ(Analytics().size(), 6u);
}

TEST_F(AnalyticsDataSenderTest, InitialisationIsKeptOncePerRun) {
  AnalyticsDataSender::InitializeAnalytics();
  AnalyticsDataSender::InitializeAnalytics();
  EXPECT_EQ(Analytics(), (std::vector<std::string>{R"({"event":"initialize"})"}));
}

}  // namespace
