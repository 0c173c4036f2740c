#pragma once
// Base class of every message on the game's event bus. Subclasses set the
// log text, category and frequency in their constructors.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/Registry.h"
#include "game/foundations/eventbus/IEventMessage.h"

class Message : public Orbek::EventBus::IEventMessage {
 public:
  // Bit flags, combined into masks (the log filter).
  enum class Categories : std::int32_t {
    Default = 1,
    Analytics = 2,
    Ads = 4,
    Level = 8,
    Player = 16,
    GameElements = 32,
  };

  ~Message() override = default;

  std::string logMessage;  // written to the log; empty: the class name is written
  Categories category = Categories::Default;
  bool isFrequent = false;  // sent so often that the log may skip it

 protected:
  Message() = default;
  Message(const Message&) = default;
  Message& operator=(const Message&) = default;
};

constexpr Message::Categories operator|(Message::Categories a, Message::Categories b) {
  return static_cast<Message::Categories>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr Message::Categories operator&(Message::Categories a, Message::Categories b) {
  return static_cast<Message::Categories>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr Message::Categories operator^(Message::Categories a, Message::Categories b) {
  return static_cast<Message::Categories>(static_cast<std::int32_t>(a) ^ static_cast<std::int32_t>(b));
}
constexpr Message::Categories operator~(Message::Categories a) {
  return static_cast<Message::Categories>(~static_cast<std::int32_t>(a));
}
constexpr Message::Categories& operator|=(Message::Categories& a, Message::Categories b) { return a = a | b; }
constexpr Message::Categories& operator&=(Message::Categories& a, Message::Categories b) { return a = a & b; }
// True when the two masks share at least one bit.
constexpr bool HasAny(Message::Categories a, Message::Categories b) {
  return (static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b)) != 0;
}

// Content names the categories: "Level", or a mask as ["Level", "Player"].
template <>
struct engine::EnumNames<Message::Categories> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, Message::Categories> values[] = {
      {"Default", Message::Categories::Default}, {"Analytics", Message::Categories::Analytics},
      {"Ads", Message::Categories::Ads},         {"Level", Message::Categories::Level},
      {"Player", Message::Categories::Player},   {"GameElements", Message::Categories::GameElements},
  };
};
