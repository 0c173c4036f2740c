#pragma once
// The game's publish/subscribe bus, in two layers:
//   Orbek::EventBus::EventBus  a small library bus: one ordered list of
//                              subscriptions of every type, oldest first
//   EventBus                   the scene component every game component
//                              sends and subscribes through (static calls)
//
//   EventBus::Send(std::make_shared<PlayerHit>(player, obstacle));
//   EventBus::Subscribe<LevelStarted>(this, [this](LevelStarted& m) { ... });
//
// Delivery is synchronous and by type hierarchy: a subscriber to LevelEnded
// also receives LevelWon. Each send walks a snapshot of the list, so handlers
// may send, subscribe and unsubscribe while a message is being delivered.
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"
#include "game/foundations/eventbus/Message.h"
#include "game/foundations/eventbus/Subscription.h"

namespace Orbek::EventBus {

class EventBus {
 public:
  // Appends a subscription; neither argument is checked, and the same handler
  // may be subscribed any number of times.
  template <class TEventMessage>
  std::shared_ptr<SubscriptionReceipt> Subscribe(EventMessageHandler<TEventMessage> handler,
                                                 DeliveryConditionPredicate<TEventMessage> filter = {}) {
    auto s = std::make_shared<Subscription<TEventMessage>>(std::move(handler), std::move(filter));
    std::shared_ptr<SubscriptionReceipt> receipt = s->Receipt();
    subscriptions.push_back(std::move(s));
    return receipt;
  }

  // Removes the subscription that issued this very receipt. Unknown, already
  // removed or null receipts remove nothing.
  void Unsubscribe(const SubscriptionReceipt* receipt) {
    if (!receipt) return;
    std::erase_if(subscriptions, [receipt](const auto& s) { return s->Receipt().get() == receipt; });
  }
  void Unsubscribe(const std::shared_ptr<SubscriptionReceipt>& receipt) { Unsubscribe(receipt.get()); }

  // A failure raised by a handler or condition ends the send and reaches the
  // caller; later subscriptions do not receive the message.
  template <class TEventMessage>
  void Send(TEventMessage* message) {
    static_assert(std::is_base_of_v<IEventMessage, TEventMessage>, "messages implement IEventMessage");
    const std::vector<std::shared_ptr<ISubscription>> snapshot = subscriptions;
    for (const auto& s : snapshot) s->Deliver(message);
  }

  std::size_t SubscriptionCount() const { return subscriptions.size(); }

 private:
  std::vector<std::shared_ptr<ISubscription>> subscriptions;
};

}  // namespace Orbek::EventBus

// What a subscriber keeps to unsubscribe later.
class SubscriptionReceipt {
 public:
  SubscriptionReceipt() = default;  // holds no subscription
  explicit SubscriptionReceipt(std::shared_ptr<Orbek::EventBus::SubscriptionReceipt> receipt)
      : receipt_(std::move(receipt)) {}

  const std::shared_ptr<Orbek::EventBus::SubscriptionReceipt>& Receipt() const { return receipt_; }

 private:
  std::shared_ptr<Orbek::EventBus::SubscriptionReceipt> receipt_;
};

// The bus in use: found in the loaded scenes or created on first use. It is
// not kept across scene loads; once its scene is unloaded the next call makes
// a new one with no subscriptions.
class EventBus : public engine::Component {
 public:
  static EventBus& Instance();

  // Returns the same message, so it can be made, sent and kept in one go.
  // A null message delivers nothing.
  template <class T>
  static std::shared_ptr<T> Send(std::shared_ptr<T> message) {
    static_assert(std::is_base_of_v<Message, T>, "the game's bus carries Message subclasses");
    // Holding the library bus keeps it alive should a handler unload the
    // scene the facade lives in.
    std::shared_ptr<Orbek::EventBus::EventBus> bus = Instance().eventBus;
    bus->Send<T>(message.get());
    return message;
  }

  template <class T>
  static SubscriptionReceipt Subscribe(std::function<void(T&)> handler, std::function<bool(T&)> filter = {}) {
    static_assert(std::is_base_of_v<Message, T>, "the game's bus carries Message subclasses");
    return SubscriptionReceipt(Instance().eventBus->Subscribe<T>(std::move(handler), std::move(filter)));
  }

  // Bound to `owner`: once the owner has been destroyed neither the handler
  // nor the filter is called again. Game components subscribe this way.
  template <class T>
  static SubscriptionReceipt Subscribe(engine::Component* owner, std::function<void(T&)> handler,
                                       std::function<bool(T&)> filter = {}) {
    if (!owner) throw engine::ArgumentNullError("owner");
    engine::Ref<engine::Component> alive(owner);
    std::function<void(T&)> boundHandler;
    if (handler)
      boundHandler = [alive, handler = std::move(handler)](T& m) {
        if (alive) handler(m);
      };
    std::function<bool(T&)> boundFilter = [alive, filter = std::move(filter)](T& m) {
      return alive.Alive() && (!filter || filter(m));
    };
    return Subscribe<T>(std::move(boundHandler), std::move(boundFilter));
  }

  // A receipt that holds no subscription is a null-reference failure.
  static void Unsubscribe(const SubscriptionReceipt& receipt);

  // Subscriptions on this facade's bus (tests, diagnostics).
  std::size_t SubscriptionCount() const { return eventBus->SubscriptionCount(); }

 private:
  static inline engine::Ref<EventBus> instance;
  std::shared_ptr<Orbek::EventBus::EventBus> eventBus = std::make_shared<Orbek::EventBus::EventBus>();
};
