#pragma once
// The bus's view of a message: a marker with no operations. Handlers and
// delivery conditions see the message as its subscribed type.
#include <functional>

namespace Orbek::EventBus {

class IEventMessage {
 public:
  virtual ~IEventMessage() = default;
};

// Several targets combine into one std::function by calling them in order.
template <class TEventMessage>
using EventMessageHandler = std::function<void(TEventMessage&)>;

// False means this subscription does not receive this message.
template <class TEventMessage>
using DeliveryConditionPredicate = std::function<bool(TEventMessage&)>;

}  // namespace Orbek::EventBus
