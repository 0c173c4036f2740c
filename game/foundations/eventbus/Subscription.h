#pragma once
// One subscription of the bus: a message type, a handler and an optional
// delivery condition. Only the bus makes these; callers hold the receipt.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "game/foundations/eventbus/IEventMessage.h"

namespace Orbek::EventBus {

// Identified by object identity alone: two receipts match only if they are
// the same object.
class SubscriptionReceipt final {
 public:
  explicit SubscriptionReceipt(std::type_index eventMessageType) : eventMessageType_(eventMessageType) {}
  SubscriptionReceipt(const SubscriptionReceipt&) = delete;
  SubscriptionReceipt& operator=(const SubscriptionReceipt&) = delete;

  std::type_index EventMessageType() const { return eventMessageType_; }

 private:
  std::type_index eventMessageType_;
};

class ISubscription {
 public:
  virtual ~ISubscription() = default;
  virtual std::type_index EventMessageType() const = 0;
  virtual const std::shared_ptr<SubscriptionReceipt>& Receipt() const = 0;
  virtual void Deliver(IEventMessage* message) = 0;
};

template <class TEventMessage>
class Subscription final : public ISubscription {
  static_assert(std::is_base_of_v<IEventMessage, TEventMessage>, "messages implement IEventMessage");

 public:
  Subscription(EventMessageHandler<TEventMessage> handler, DeliveryConditionPredicate<TEventMessage> filter)
      : receipt_(std::make_shared<SubscriptionReceipt>(typeid(TEventMessage))),
        handler_(std::move(handler)),
        filter_(std::move(filter)) {}

  std::type_index EventMessageType() const override { return typeid(TEventMessage); }
  const std::shared_ptr<SubscriptionReceipt>& Receipt() const override { return receipt_; }
  const EventMessageHandler<TEventMessage>& Handler() const { return handler_; }

  // The cast is the type-hierarchy test: a subscription to a base class
  // receives every subclass, and a null message matches nothing.
  void Deliver(IEventMessage* message) override {
    auto* typed = dynamic_cast<TEventMessage*>(message);
    if (!typed) return;
    if (filter_ && !filter_(*typed)) return;
    if (handler_) handler_(*typed);
  }

 private:
  std::shared_ptr<SubscriptionReceipt> receipt_;
  EventMessageHandler<TEventMessage> handler_;
  DeliveryConditionPredicate<TEventMessage> filter_;
};

}  // namespace Orbek::EventBus
