/*
 * Tests the event bus through its static facade and, in one test, as a plain object. Subscribing
 * returns a receipt, and sending calls the handlers that fit the message's type in the order they
 * subscribed. Most rules about changes during a send follow from one fact: a send works on the
 * subscriptions that existed when it began. The facade is a component in a scene, so its
 * subscriptions live and die with that scene.
 */
#include "game/foundations/eventbus/EventBus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "game/foundations/TestMessages.h"

namespace {

struct Subscriber : engine::Component {};

class EventBusTest : public ::testing::Test {
 protected:
  EventBusTest() { eng.SetFixedFrameTime(0.02f); }
  engine::Engine eng;
  std::vector<std::string> got;
};

TEST_F(EventBusTest, SendWithoutSubscribersReturnsTheSameMessage) {
  auto m = std::make_shared<Ping>();
  // The sender gets its own message back, so it can read what handlers wrote into it. A null
  // message is passed through as null.
  EXPECT_EQ(EventBus::Send(m), m);
  EXPECT_EQ(EventBus::Send(std::shared_ptr<Ping>()), nullptr);
}

TEST_F(EventBusTest, SubscribersReceiveInTheOrderTheySubscribed) {
  EventBus::Subscribe<Ping>([&](Ping&) { got.push_back("first"); });
  EventBus::Subscribe<Ping>([&](Ping&) { got.push_back("second"); });
  EventBus::Send(std::make_shared<Ping>());
  EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EventBusTest, DeliveryFollowsTheTypeHierarchy) {
  // Subscribed from the base type down to the most derived one, so the expected lists show
  // subscription order as well as which types match.
  EventBus::Subscribe<Message>([&](Message&) { got.push_back("Message"); });
  EventBus::Subscribe<TestLevelMessage>([&](TestLevelMessage&) { got.push_back("LevelMessage"); });
  EventBus::Subscribe<TestLevelEnded>([&](TestLevelEnded&) { got.push_back("LevelEnded"); });
  EventBus::Subscribe<TestLevelWon>([&](TestLevelWon&) { got.push_back("LevelWon"); });

  struct Case {
    std::function<void()> send;
    std::vector<std::string> expected;
  } cases[] = {
      {[] { EventBus::Send(std::make_shared<TestLevelWon>()); }, {"Message", "LevelMessage", "LevelEnded", "LevelWon"}},
      {[] { EventBus::Send(std::make_shared<TestLevelFailed>()); }, {"Message", "LevelMessage", "LevelEnded"}},
      {[] { EventBus::Send(std::make_shared<TestLevelMessage>()); }, {"Message", "LevelMessage"}},
      {[] { EventBus::Send(std::make_shared<Ping>()); }, {"Message"}},
      // The message's own type decides, not the type it is sent as.
      {[] { EventBus::Send(std::shared_ptr<Message>(std::make_shared<TestLevelWon>())); },
       {"Message", "LevelMessage", "LevelEnded", "LevelWon"}},
      {[] { EventBus::Send(std::shared_ptr<TestLevelEnded>(std::make_shared<TestLevelFailed>())); },
       {"Message", "LevelMessage", "LevelEnded"}},
  };
  for (auto& c : cases) {
    got.clear();
    c.send();
    EXPECT_EQ(got, c.expected);
  }
}

// The filter lets only level 2 through, so of the two messages sent just the second is recorded. A
// subscription with a null handler is accepted and must not break the send.
TEST_F(EventBusTest, FilterDecidesPerMessageAndNullHandlerIsSkipped) {
  EventBus::Subscribe<TestLevelWon>([&](TestLevelWon& m) { got.push_back(std::to_string(m.level)); },
                                    [](TestLevelWon& m) { return m.level == 2; });
  EventBus::Subscribe<TestLevelWon>(nullptr);
  EventBus::Send(std::make_shared<TestLevelWon>(1));
  EventBus::Send(std::make_shared<TestLevelWon>(2));
  EXPECT_EQ(got, (std::vector<std::string>{"2"}));
}

TEST_F(EventBusTest, NestedSendIsDeliveredCompletelyBeforeTheOuterContinues) {
  EventBus::Subscribe<Ping>([&](Ping& p) {
    got.push_back("A:" + p.logMessage);
    // Only the outer message triggers another send; without this check the handler would call
    // itself forever.
    if (p.logMessage == "outer") EventBus::Send(std::make_shared<Ping>("inner"));
  });
  EventBus::Subscribe<Ping>([&](Ping& p) { got.push_back("B:" + p.logMessage); });
  EventBus::Send(std::make_shared<Ping>("outer"));
  // B sees the inner message before the outer one, because the nested send runs to its end inside
  // A.
  EXPECT_EQ(got, (std::vector<std::string>{"A:outer", "A:inner", "B:inner", "B:outer"}));
}

TEST_F(EventBusTest, SubscriptionMadeDuringASendGetsOnlyLaterSends) {
  bool added = false;
  EventBus::Subscribe<Ping>([&](Ping& p) {
    // Subscribes once only, during the first send. Without the flag the second message would add
    // yet another handler.
    if (!added) EventBus::Subscribe<Ping>([&](Ping& q) { got.push_back("late:" + q.logMessage); });
    added = true;
  });
  EventBus::Send(std::make_shared<Ping>("1"));
  EXPECT_TRUE(got.empty());
  EventBus::Send(std::make_shared<Ping>("2"));
  EXPECT_EQ(got, (std::vector<std::string>{"late:2"}));
}

TEST_F(EventBusTest, UnsubscribedDuringASendStillGetsTheCurrentMessageOnly) {
  // Declared before the first handler, which holds it by reference; it is filled by the second
  // Subscribe, before anything is sent.
  SubscriptionReceipt later;
  // Runs for both messages. The first time it removes the later handler, which still gets "1" from
  // the send in progress; the second time there is nothing left to remove.
  EventBus::Subscribe<Ping>([&](Ping&) { EventBus::Unsubscribe(later); });
  later = EventBus::Subscribe<Ping>([&](Ping& p) { got.push_back(p.logMessage); });
  EventBus::Send(std::make_shared<Ping>("1"));
  EventBus::Send(std::make_shared<Ping>("2"));
  EXPECT_EQ(got, (std::vector<std::string>{"1"}));
}

TEST_F(EventBusTest, UnsubscribingTwiceRemovesOnceAndNullReceiptFails) {
  auto handler = [&](Ping&) { got.push_back("x"); };
  SubscriptionReceipt a = EventBus::Subscribe<Ping>(handler);
  EventBus::Subscribe<Ping>(handler);  // the same handler, its own subscription
  EXPECT_EQ(EventBus::Instance().SubscriptionCount(), 2u);
  EventBus::Unsubscribe(a);
  // Must not take the other subscription with it, although that one has the same type and the same
  // handler.
  EventBus::Unsubscribe(a);
  EXPECT_EQ(EventBus::Instance().SubscriptionCount(), 1u);
  EventBus::Send(std::make_shared<Ping>());
  EXPECT_EQ(got.size(), 1u);
  // The facade refuses a null receipt, while the bus object itself ignores a null one, as the next
  // test shows.
  EXPECT_THROW(EventBus::Unsubscribe(SubscriptionReceipt()), engine::NullReferenceError);
}

TEST_F(EventBusTest, ReceiptsMatchByIdentityOnly) {
  Orbek::EventBus::EventBus bus;
  auto r1 = bus.Subscribe<Ping>([](Ping&) {});
  auto r2 = bus.Subscribe<Ping>([](Ping&) {});
  EXPECT_EQ(r1->EventMessageType(), std::type_index(typeid(Ping)));
  // Has the right message type but was never issued by this bus. If receipts were matched by type,
  // this would remove a real subscription.
  Orbek::EventBus::SubscriptionReceipt stranger(typeid(Ping));
  bus.Unsubscribe(&stranger);
  bus.Unsubscribe(nullptr);
  EXPECT_EQ(bus.SubscriptionCount(), 2u);
  bus.Unsubscribe(r2);
  EXPECT_EQ(bus.SubscriptionCount(), 1u);
}

TEST_F(EventBusTest, HandlerFailureEndsTheSendAndReachesTheSender) {
  EventBus::Subscribe<Ping>([&](Ping&) { got.push_back("before"); });
  EventBus::Subscribe<Ping>([](Ping&) { throw engine::InvalidOperationError("boom"); });
  EventBus::Subscribe<Ping>([&](Ping&) { got.push_back("after"); });
  // The exception leaves Send unchanged, and the handlers after the failing one are not called for
  // this message.
  EXPECT_THROW(EventBus::Send(std::make_shared<Ping>()), engine::InvalidOperationError);
  EXPECT_EQ(got, (std::vector<std::string>{"before"}));
}

TEST_F(EventBusTest, DestroyedOwnerIsNeverCalled) {
  engine::GameObject* o = eng.CreateObject("Racer");
  auto* owner = o->AddComponent<Subscriber>();
  int handled = 0, filtered = 0;
  // The owner ties the subscription to a component's life. The filter has its own counter because
  // it too must not run once the owner is gone, as it may use the owner's data.
  EventBus::Subscribe<Ping>(
      owner, [&](Ping&) { ++handled; }, [&](Ping&) { ++filtered; return true; });
  EventBus::Send(std::make_shared<Ping>());
  eng.Destroy(o);
  // Carries out the pending destruction now, so that the owner is really gone before the second
  // send.
  eng.FlushDestruction();
  EventBus::Send(std::make_shared<Ping>());
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(filtered, 1);
  // Passing an owner that is null is an error, not a subscription without owner.
  EXPECT_THROW(EventBus::Subscribe<Ping>(nullptr, [](Ping&) {}), engine::ArgumentNullError);
}

TEST_F(EventBusTest, FacadeIsFoundInTheScenesOrCreatedOnce) {
  engine::GameObject* placed = eng.CreateObject("Systems");
  auto* bus = placed->AddComponent<EventBus>();
  EXPECT_EQ(&EventBus::Instance(), bus);
  eng.Destroy(placed);
  eng.FlushDestruction();
  // The placed bus is destroyed, so the remembered one must not be returned; a new object is made,
  // and the next call finds the same one again.
  EventBus& created = EventBus::Instance();
  EXPECT_EQ(created.gameObject().Name(), "EventBus");
  EXPECT_EQ(&EventBus::Instance(), &created);
}

TEST_F(EventBusTest, FacadePlacedInContentIsTheOneInUse) {
  engine::ObjectTemplate scene;
  // The component is given by its registered name, as content does, not by its C++ type.
  scene.Root("Systems").With("EventBus");
  engine::GameObject* placed = eng.Spawn(scene);
  ASSERT_NE(placed->GetComponent<EventBus>(), nullptr);
  EXPECT_EQ(&EventBus::Instance(), placed->GetComponent<EventBus>());
}

TEST_F(EventBusTest, UnloadingTheFacadeSceneDropsEverySubscription) {
  engine::Scene main = eng.CreateScene("Main");
  // No bus has been placed, so this first use creates one. It lands in the scene made just before,
  // which the next check confirms.
  EventBus::Subscribe<Ping>([&](Ping&) { got.push_back("old"); });
  EXPECT_EQ(EventBus::Instance().gameObject().GetScene().handle(), main.handle());
  eng.UnloadScene(main);
  // The new scene has the same name, yet nothing carries over: the next send creates a fresh bus
  // without subscriptions.
  eng.CreateScene("Main");
  EventBus::Send(std::make_shared<Ping>());
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(EventBus::Instance().SubscriptionCount(), 0u);
}

TEST_F(EventBusTest, HandlerMayUnloadTheFacadeSceneWhileSending) {
  engine::Scene main = eng.CreateScene("Main");
  // Removes the scene that holds the bus while the bus is still sending, so the rest of the send
  // must not depend on its list of subscriptions.
  EventBus::Subscribe<Ping>([&](Ping&) { eng.UnloadScene(main); });
  EventBus::Subscribe<Ping>([&](Ping&) { got.push_back("second"); });
  EventBus::Send(std::make_shared<Ping>());
  EXPECT_EQ(got, (std::vector<std::string>{"second"}));  // the snapshot goes on
}

}  // namespace
