#pragma once
// A small message hierarchy for the foundation tests:
//   Message <- TestLevelMessage <- TestLevelEnded <- TestLevelWon / TestLevelFailed
//   Message <- Ping
#include <string>

#include "game/foundations/eventbus/Message.h"

struct TestLevelMessage : Message {
  explicit TestLevelMessage(int level = 0) : level(level) { category = Categories::Level; }
  int level;
};
struct TestLevelEnded : TestLevelMessage {
  using TestLevelMessage::TestLevelMessage;
};
struct TestLevelWon : TestLevelEnded {
  using TestLevelEnded::TestLevelEnded;
};
struct TestLevelFailed : TestLevelEnded {
  using TestLevelEnded::TestLevelEnded;
};
struct Ping : Message {
  explicit Ping(std::string text = {}, Categories c = Categories::Default, bool frequent = false) {
    logMessage = std::move(text);
    category = c;
    isFrequent = frequent;
  }
};
