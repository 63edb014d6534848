// MessageReceivers: messages addressed by object name and operation name, the way native
// plug-ins answer the app ("ItemPicked" with "1735689600" to "NativePicker").
//
//   auto token = receivers->Register("NativePicker", "ItemPicked",
//                                    [this](const std::string& message) { OnPicked(message); });
//   receivers->Send("NativePicker", "ItemPicked", "1735689600");   // from any thread
//   // ... the next drain of the MainThreadQueue calls OnPicked("1735689600")
//
// Send queues the message on the MainThreadQueue; Deliver runs it at once on the calling
// thread. A message for which no receiver has that operation is dropped with a warning
// (WarningSink). With several receivers of one name and operation, the earliest registered
// one that is still registered gets it. What a receiver throws goes to the caller of Deliver
// (for Send: to UnhandledFailures, through the queue).
// Thread rule: any thread. Ownership: held by the ServiceLocator; destroying a registration
// token removes the receiver.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"

namespace Platform {

class MessageReceivers final {
 public:
  using Operation = std::function<void(const std::string& message)>;

  MessageReceivers() = default;
  MessageReceivers(const MessageReceivers&) = delete;
  MessageReceivers& operator=(const MessageReceivers&) = delete;

  [[nodiscard]] Subscription Register(std::string objectName, std::string operation, Operation handler);
  // Queues the message for the main thread.
  void Send(std::string objectName, std::string operation, std::string message);
  // Runs the receiver now; false (and a warning) when there is none.
  bool Deliver(const std::string& objectName, const std::string& operation, const std::string& message);
  [[nodiscard]] bool HasReceiver(const std::string& objectName, const std::string& operation) const;

 private:
  struct Entry {
    std::string objectName;
    std::string operation;
    Operation handler;
  };
  struct State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Platform
