/*
 * Checks how an Event and the Subscription tokens it hands out behave as handlers come and go:
 * during a raise, after the event is gone, and from other threads. A token's life is its handler's
 * subscription, so the tests hold tokens in variables even when they never use them again.
 */
#include "Platform/Core/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Platform::Event;
using Platform::Subscription;

TEST(Event, RaisesToEverySubscriberInOrder) {
  Event<int> event;
  std::vector<int> calls;
  auto a = event.Subscribe([&](int v) { calls.push_back(v); });
  auto b = event.Subscribe([&](int v) { calls.push_back(v * 10); });
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<int>{2, 20}));
}

TEST(Event, TokenUnsubscribesOnceOnResetDestroyOrMove) {
  Event<> event;
  int count = 0;
  Subscription kept;
  {
    auto token = event.Subscribe([&] { ++count; });
    // The inner token dies at the end of this block, so the count below reaches 1 only if the move
    // passed the subscription on.
    kept = std::move(token);  // the moved-from token must not unsubscribe
  }
  event.Raise();
  EXPECT_EQ(count, 1);
  kept.Reset();
  kept.Reset();  // a second reset is harmless
  event.Raise();
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(event.HasHandlers());
}

TEST(Event, HandlerMayUnsubscribeItselfDuringRaise) {
  Event<> event;
  int selfCalls = 0, otherCalls = 0;
  std::optional<Subscription> self;
  self = event.Subscribe([&] {
    ++selfCalls;
    // Ends the subscription while its own handler is still running; the raise must still reach the
    // handler after it.
    self.reset();
  });
  auto other = event.Subscribe([&] { ++otherCalls; });
  event.Raise();
  event.Raise();
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(otherCalls, 2);
}

TEST(Event, HandlerUnsubscribedEarlierInTheSameRaiseIsNotCalled) {
  Event<> event;
  bool secondCalled = false;
  std::optional<Subscription> second;
  auto first = event.Subscribe([&] { second.reset(); });
  second = event.Subscribe([&] { secondCalled = true; });
  event.Raise();
  EXPECT_FALSE(secondCalled);
}

TEST(Event, HandlerSubscribedDuringRaiseRunsFromTheNextRaise) {
  Event<> event;
  int lateCalls = 0;
  std::vector<Subscription> added;
  // The new token is stored because a discarded one would unsubscribe at once, and the late
  // handler would never run.
  auto first = event.Subscribe([&] { added.push_back(event.Subscribe([&] { ++lateCalls; })); });
  event.Raise();
  EXPECT_EQ(lateCalls, 0);
  first.Reset();
  event.Raise();
  EXPECT_EQ(lateCalls, 1);
}

TEST(Event, TokenMayOutliveTheEvent) {
  Subscription token;
  {
    Event<> event;
    token = event.Subscribe([] {});
  }
  token.Reset();  // must not touch the destroyed event
  SUCCEED();
}

TEST(EventConcurrency, RaiseWhileSubscribingFromOtherThreads) {
  Event<int> event;
  std::atomic<int> sum{0};
  std::atomic<bool> stop{false};
  auto base = event.Subscribe([&](int v) { sum += v; });
  // Raises at least once, however late this thread first runs.
  std::thread raiser([&] {
    do event.Raise(1);
    while (!stop);
  });
  std::thread churn([&] {
    for (int i = 0; i < 2000; ++i) {
      auto t = event.Subscribe([&](int v) { sum += v; });
      // Odd rounds unsubscribe by Reset and even ones by the destructor, so both paths run against
      // the raises.
      if (i % 2) t.Reset();
    }
  });
  churn.join();
  stop = true;
  raiser.join();
  EXPECT_GT(sum.load(), 0);
  // Only the base handler may be left once all 2000 short-lived ones are gone.
  EXPECT_EQ(event.HandlerCount(), 1u);
}

}  // namespace
