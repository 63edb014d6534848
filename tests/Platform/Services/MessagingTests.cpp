/*
 * Exercises the registry that carries native plug-in messages to app handlers, and the fake remote
 * settings. Sent messages and settings deliveries are queued, and their handlers run when the test
 * drains the main thread queue; Deliver on the registry is the direct route and reports at once
 * whether a handler was found. The shared fixture makes the test thread the main thread and
 * collects warnings, so dropped messages can be counted. Handlers stay registered through the
 * tokens that the tests hold.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Media/WarningSink.h"
#include "Platform/Services/Fakes/FakeJavaBridge.h"
#include "Platform/Services/Fakes/FakeRemoteSettings.h"
#include "Platform/Services/MessageReceivers.h"

using ::testing::ElementsAre;

namespace {

// The test thread plays the main thread: it drains the queue where the frame loop would.
class MainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::MainThread::Record();
    Platform::MainThreadQueue::Instance().Drain();
    // The handler writes into this fixture, so the previous one is kept and must be put back
    // before the fixture goes away.
    previous_ = Platform::WarningSink::Set([this](const std::string& text) { warnings_.push_back(text); });
  }
  void TearDown() override {
    // Drained before the sink is restored, so warnings from leftover messages still land in this
    // test's list.
    Platform::MainThreadQueue::Instance().Drain();
    Platform::WarningSink::Set(std::move(previous_));
  }
  static void Drain() { Platform::MainThreadQueue::Instance().Drain(); }

  std::vector<std::string> warnings_;

 private:
  Platform::WarningSink::Handler previous_;
};

}  // namespace

using NativePickerMessages = MainThreadTest;

TEST_F(NativePickerMessages, AnswersReachTheRegisteredOperationsOnTheMainThread) {
  Platform::MessageReceivers receivers;
  std::vector<std::string> received;
  // The returned token keeps the registration alive; resetting it removes the handler, so it must
  // be held for as long as answers are expected.
  auto picked = receivers.Register("NativePicker", "ItemPicked", [&](const std::string& message) {
    EXPECT_TRUE(Platform::MainThread::IsCurrent());
    received.push_back("ItemPicked " + message);
  });
  auto canceled = receivers.Register("NativePicker", "PickerCanceled", [&](const std::string& message) {
    received.push_back("PickerCanceled " + message);
  });

  // The plug-in answers the way the Java side does: to the receiver named in the call.
  Platform::FakeJavaBridge bridge;
  bool cancelNext = false;
  // Argument 3 names the receiver and argument 2 carries the value to echo. std::get throws on any
  // other type, which is why the calls below spell out std::int64_t and std::string.
  bridge.OnCall("showPicker", [&](const Platform::JavaCall& call) {
    const auto& receiver = std::get<std::string>(call.args.at(3));
    if (cancelNext) {
      receivers.Send(receiver, "PickerCanceled", "");
    } else {
      receivers.Send(receiver, "ItemPicked", std::to_string(std::get<std::int64_t>(call.args.at(2))));
    }
  });
  auto plugin = bridge.CreateObject("org.kelvora.picker.Picker");
  plugin->Call("showPicker",
               {std::int32_t{1}, std::vector<std::string>{}, std::int64_t{1735689600}, std::string("NativePicker")});
  EXPECT_THAT(received, ::testing::IsEmpty()) << "messages wait for the main thread";
  Drain();
  // The handler captured this flag by reference, so the same handler answers the second call with
  // a cancellation.
  cancelNext = true;
  plugin->Call("showPicker",
               {std::int32_t{2}, std::vector<std::string>{}, std::int64_t{34245}, std::string("NativePicker")});
  Drain();

  // The second entry ends in a space because a cancellation carries an empty message. The first
  // shows the 64-bit argument coming back as text unchanged.
  EXPECT_THAT(received, ElementsAre("ItemPicked 1735689600", "PickerCanceled "));
  EXPECT_THAT(bridge.CreatedClasses(), ElementsAre("org.kelvora.picker.Picker"));
  ASSERT_EQ(bridge.Calls().size(), 2u);
  EXPECT_EQ(bridge.Calls()[0].method, "showPicker");
  EXPECT_EQ(std::get<std::int32_t>(bridge.Calls()[1].args[0]), 2);
  EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(NativePickerMessages, UnknownReceiversAndRemovedRegistrationsDropTheMessageWithAWarning) {
  Platform::MessageReceivers receivers;
  int calls = 0;
  auto token = receivers.Register("NativePicker", "ItemPicked", [&](const std::string&) { ++calls; });
  // Receiver and method must both match: the first call has the wrong method, the second the wrong
  // receiver.
  EXPECT_FALSE(receivers.Deliver("NativePicker", "Unknown", "1"));
  EXPECT_FALSE(receivers.Deliver("Other", "ItemPicked", "1"));
  EXPECT_TRUE(receivers.Deliver("NativePicker", "ItemPicked", "1"));
  token.Reset();
  EXPECT_FALSE(receivers.HasReceiver("NativePicker", "ItemPicked"));
  // Send gives no result to check. The missing handler is noticed when the message is delivered,
  // so the warning appears only through the drain below.
  receivers.Send("NativePicker", "ItemPicked", "2");
  Drain();
  EXPECT_EQ(calls, 1);
  // One warning each for "Unknown", "Other" and the message sent after the reset; asking
  // HasReceiver adds none.
  EXPECT_EQ(warnings_.size(), 3u);
  EXPECT_THAT(warnings_.back(), ::testing::HasSubstr("\"ItemPicked\" for \"NativePicker\""));
}

TEST_F(NativePickerMessages, AMessageQueuedForAGoneRegistryIsDropped) {
  auto receivers = std::make_unique<Platform::MessageReceivers>();
  int calls = 0;
  auto token = receivers->Register("NativePicker", "ItemPicked", [&](const std::string&) { ++calls; });
  receivers->Send("NativePicker", "ItemPicked", "1");
  // Released before the registry, which leaves the queued message as the only thing that still
  // refers to it.
  token.Reset();
  receivers.reset();
  // The message outlived its registry, so running it must notice that and do nothing, not reach
  // into the destroyed object.
  Drain();
  EXPECT_EQ(calls, 0);
}

using RemoteSettingsFake = MainThreadTest;

TEST_F(RemoteSettingsFake, DeliversUpdatedThenCompletedOnTheMainThread) {
  Platform::FakeRemoteSettings settings;
  std::vector<std::string> events;
  auto updated = settings.Updated().Subscribe([&] {
    EXPECT_TRUE(Platform::MainThread::IsCurrent());
    // Reads the setting from inside the event, so the log shows which values were current when
    // Updated was raised, not when Deliver was called.
    events.push_back("Updated " + settings.GetString("UpdateLink-Android"));
  });
  auto completed = settings.Completed().Subscribe([&](bool fromService) {
    EXPECT_TRUE(Platform::MainThread::IsCurrent());
    events.push_back(fromService ? "Completed from service" : "Completed from cache");
  });

  // Only sets what the service would answer; the values become current through a successful
  // delivery.
  settings.SetServiceValues({{"MaintenanceActive", false}, {"UpdateLink-Android", std::string("store://app")}});
  settings.Deliver(false);  // the fetch failed: cached (empty) values
  settings.Deliver(true);
  EXPECT_THAT(events, ::testing::IsEmpty()) << "nothing is raised before the main thread drains";
  Drain();
  // Both deliveries were queued before the drain, yet the first Updated sees an empty link. Values
  // are therefore applied as each delivery runs, just before its own events, with Updated ahead of
  // Completed.
  EXPECT_THAT(events, ElementsAre("Updated ", "Completed from cache", "Updated store://app", "Completed from service"));
}

TEST_F(RemoteSettingsFake, KeysKeepTheServiceOrderAndGettersCheckTheKind) {
  Platform::FakeRemoteSettings settings;
  settings.SetCurrentValues({{"MinVersion-Android", std::string("1.2")},
                             {"MaintenanceActive", true},
                             {"SystemImagesMember-1.0", std::int64_t{42}},
                             {"Huge", std::int64_t{1} << 40},
                             {"Ratio", 0.5}});
  // The order is the one given, not alphabetical: "Huge" would otherwise come before
  // "MaintenanceActive".
  EXPECT_THAT(settings.GetKeys(),
              ElementsAre("MinVersion-Android", "MaintenanceActive", "SystemImagesMember-1.0", "Huge", "Ratio"));
  EXPECT_TRUE(settings.GetBool("MaintenanceActive"));
  EXPECT_EQ(settings.GetInt("SystemImagesMember-1.0"), 42);
  EXPECT_EQ(settings.GetString("MinVersion-Android"), "1.2");
  // Missing keys, other kinds and numbers beyond 32 bits give the default.
  EXPECT_FALSE(settings.GetBool("Missing"));
  // A bool is not turned into text; a getter of the wrong kind returns the caller's default.
  EXPECT_EQ(settings.GetString("MaintenanceActive", "none"), "none");
  EXPECT_EQ(settings.GetInt("MinVersion-Android", -1), -1);
  // 2^40 is 1,099,511,627,776, above the 32-bit limit of 2,147,483,647. Cutting it to 32 bits
  // would give 0, so the -1 shows that the default is used.
  EXPECT_EQ(settings.GetInt("Huge", -1), -1);
  // A fraction is not rounded to an integer either; 0.5 gives the default, not 0.
  EXPECT_EQ(settings.GetInt("Ratio", -1), -1);
  EXPECT_FALSE(settings.HasKey("Missing"));
}

TEST_F(RemoteSettingsFake, ForceUpdateIsCountedAndAnsweredWhenScripted) {
  Platform::FakeRemoteSettings settings;
  std::vector<bool> completions;
  auto completed = settings.Completed().Subscribe([&](bool fromService) { completions.push_back(fromService); });
  // Without a scripted answer the request is counted but raises nothing, like a service that never
  // replies.
  settings.ForceUpdate();
  Drain();
  EXPECT_THAT(completions, ::testing::IsEmpty());
  // Applies to later requests only: the first stays unanswered, so two requests are counted but
  // only one completion arrives.
  settings.AnswerForceUpdate(true);
  settings.ForceUpdate();
  Drain();
  EXPECT_EQ(settings.ForceUpdateCount(), 2);
  EXPECT_THAT(completions, ElementsAre(true));
}
