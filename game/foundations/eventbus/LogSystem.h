#pragma once
// Writes the event bus's messages to the engine's log, one information line
// each, in development builds only. Other builds make no subscription.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/foundations/eventbus/EnumMask.h"
#include "game/foundations/eventbus/Message.h"

class LogSystem : public engine::Component {
 public:
  // Categories to log; a message is logged when it shares a bit with this
  // mask. Edited as a mask (Orbek::EnumMask::EnumMaskAttribute).
  Message::Categories filter = Message::Categories::Default | Message::Categories::Analytics |
                               Message::Categories::Ads | Message::Categories::Level |
                               Message::Categories::Player | Message::Categories::GameElements;
  bool excludeFrequentMessages = false;  // skip messages marked isFrequent

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<LogSystem>& t) {
    t.Field("filter", &LogSystem::filter).Field("excludeFrequentMessages", &LogSystem::excludeFrequentMessages);
  }

 private:
  bool ShouldLog(const Message& m) const;
  static void LogMessage(const Message& m);
};
