/*
 * Checks what AttributionEventSender puts in the attribution queue for its standard kinds and for
 * free text. Level kinds build a custom event name from an int32 in the extra parameters, some
 * other kinds publish a fixed event, and some publish nothing. The shared queue fixture resets the
 * service and reads the lines back.
 */
#include "game/services/AttributionEventSender.h"

#include "ServiceQueues.h"
#include "engine/core/Exceptions.h"

namespace {

using AttributionEventSenderTest = ServiceQueueTest;
using K = StandardAttributionEventTypes;

// The name goes in without JSON escaping, so this suits only names free of quotes and backslashes.
std::string Custom(const std::string& name) { return R"({"event":"custom","name":")" + name + "\"}"; }

TEST_F(AttributionEventSenderTest, LevelKindsNameTheLevelNumber) {
  // The number is printed as given, with no step from index to level: 0 stays "Level 0" and -3
  // keeps its sign.
  AttributionEventSender::SendAttributionEvent(K::LevelLoaded, {std::int32_t{0}});
  AttributionEventSender::SendAttributionEvent(K::LevelStarted, {std::int32_t{-3}});
  AttributionEventSender::SendAttributionEvent(K::LevelWon, {std::int32_t{12}, std::string("ignored")});
  AttributionEventSender::SendAttributionEvent(K::LevelLost, {std::int32_t{2147483647}});
  EXPECT_EQ(Attribution(), (std::vector<std::string>{Custom("Level 0 Loaded"), Custom("Level -3 Started"),
                                                     Custom("Level 12 Won"), Custom("Level 2147483647 Lost")}));
}

TEST_F(AttributionEventSenderTest, LevelKindsWithoutAnIntAreRejectedAndPublishNothing) {
  // In order: no parameter, text, a double, a 64-bit integer and an any that holds nothing.
  // std::any gives back only the exact type stored, so even a 64-bit 12 does not pass for an
  // int32.
  const std::vector<std::any> bad[] = {{}, {std::string("12")}, {12.0}, {std::int64_t{12}}, {std::any()}};
  for (K kind : {K::LevelLoaded, K::LevelWon, K::TierRewardDialogShown}) {
    for (const auto& extra : bad) {
      // Caught by hand because the parameter name in the error is checked as well as its type.
      try {
        AttributionEventSender::SendAttributionEvent(kind, extra);
        ADD_FAILURE() << "no error for kind " << static_cast<int>(kind);
      } catch (const engine::ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "extraParam");
      }
    }
  }
  EXPECT_TRUE(Attribution().empty());
}

TEST_F(AttributionEventSenderTest, OtherKindsPublishTheirFixedEventOrNothing) {
  AttributionEventSender::SendAttributionEvent(static_cast<K>(19));
  AttributionEventSender::SendAttributionEvent(static_cast<K>(-1));
  AttributionEventSender::SendAttributionEvent(K::Reserved);
  // An int with no event of its own is passed over quietly, unlike a missing int, which throws; 3
  // below does publish.
  AttributionEventSender::SendAttributionEvent(K::TierRewardDialogShown, {std::int32_t{6}});
  EXPECT_TRUE(Attribution().empty());

  AttributionEventSender::SendAttributionEvent(K::TierRewardDialogShown, {std::int32_t{3}});
  AttributionEventSender::SendAttributionEvent(K::OfferwallOpened);
  AttributionEventSender::SendAttributionEvent(K::ShopButtonClicked);
  AttributionEventSender::SendAttributionEvent(K::TutorialCompleted);
  EXPECT_EQ(Attribution(),
            (std::vector<std::string>{
                R"({"event":"user","kind":"dialogShow","elementName":"TierGold","elementId":null})",
                R"({"event":"ad","kind":"offerwallOpen","adSdk":null,"adNetwork":null,"placement":"offerwall"})",
                R"({"event":"user","kind":"buttonClick","elementName":"Shop","elementId":null})",
                Custom("Tutorial Completed"),
            }));
}

TEST_F(AttributionEventSenderTest, CustomStringPassesThroughUnchanged) {
  for (const char* text : {"Track01 started", "  Level_0 failed (Track01 0) ", "ÄÖ \"quoted\"", ""})
    AttributionEventSender::SendCustomStringAttributionEvent(text);
  // The lines are parsed here instead of compared as text, since the quotes in one name are
  // escaped in the file. The empty text counts too: four calls, four lines.
  const auto lines = engine::JsonLinesQueue::ReadLines(sdk::attribution::AttributionService::QueueFile());
  ASSERT_EQ(lines.size(), 4u);
  std::vector<std::string> names;
  for (const auto& l : lines) names.push_back(nlohmann::json::parse(l).at("name").get<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{"Track01 started", "  Level_0 failed (Track01 0) ", "ÄÖ \"quoted\"", ""}));
}

}  // namespace
