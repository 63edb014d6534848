/*
 * Routes a message to a handler by exact object and operation name. Deliver and the job queued by
 * Send share one lookup, which picks the receiver under the lock and calls it after unlocking.
 * Tokens and queued messages hold the shared state weakly, so neither keeps the registry alive.
 */
#include "Platform/Services/MessageReceivers.h"

#include <algorithm>
#include <utility>

#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Media/WarningSink.h"

namespace Platform {
namespace {

// A template because State is a private nested type that a free function cannot name but can
// deduce.
template <typename State>
bool DeliverTo(State& state, const std::string& objectName, const std::string& operation, const std::string& message) {
  typename decltype(state.entries)::value_type found;
  {
    std::lock_guard lock(state.mutex);
    auto it = std::find_if(state.entries.begin(), state.entries.end(),
                           [&](const auto& e) { return e->objectName == objectName && e->operation == operation; });
    // Copying the shared pointer keeps the entry alive once the lock is gone, so a handler may
    // register, deliver or drop its own token without deadlock.
    if (it != state.entries.end()) found = *it;
  }
  if (!found) {
    WarningSink::Write(Format("Message \"{0}\" for \"{1}\" has no receiver and was dropped.", operation, objectName));
    return false;
  }
  found->handler(message);
  return true;
}

}  // namespace

Subscription MessageReceivers::Register(std::string objectName, std::string operation, Operation handler) {
  if (!handler) throw ArgumentNullException("handler");
  auto entry = std::make_shared<Entry>(Entry{std::move(objectName), std::move(operation), std::move(handler)});
  {
    std::lock_guard lock(state_->mutex);
    state_->entries.push_back(entry);
  }
  std::weak_ptr<State> weakState = state_;
  std::weak_ptr<Entry> weakEntry = entry;
  // The token may outlive the registry, in which case it does nothing. Erasing compares pointers,
  // so another receiver with the same names stays.
  return Subscription([weakState, weakEntry] {
    auto state = weakState.lock();
    auto entry = weakEntry.lock();
    if (!state || !entry) return;
    std::lock_guard lock(state->mutex);
    std::erase(state->entries, entry);
  });
}

void MessageReceivers::Send(std::string objectName, std::string operation, std::string message) {
  std::weak_ptr<State> weakState = state_;
  // The receiver is looked up when the job runs, so one registered after Send but before the drain
  // still gets the message.
  MainThreadQueue::Instance().Post(
      [weakState, objectName = std::move(objectName), operation = std::move(operation), message = std::move(message)] {
        // The registry may have gone while the message waited.
        if (auto state = weakState.lock()) DeliverTo(*state, objectName, operation, message);
      });
}

bool MessageReceivers::Deliver(const std::string& objectName, const std::string& operation,
                               const std::string& message) {
  return DeliverTo(*state_, objectName, operation, message);
}

// The answer holds only for the moment of the lock; another thread may add or remove a receiver
// right after.
bool MessageReceivers::HasReceiver(const std::string& objectName, const std::string& operation) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->entries.begin(), state_->entries.end(),
                     [&](const auto& e) { return e->objectName == objectName && e->operation == operation; });
}

}  // namespace Platform
