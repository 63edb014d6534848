// Event<Args...>: a multicast event with move-only subscription tokens.
//
//   Platform::Event<int, const std::string&> changed;
//   Platform::Subscription token = changed.Subscribe([](int n, const std::string& s) { ... });
//   changed.Raise(1, "one");   // handlers run on the raising thread
//   token.Reset();             // or let the token go out of scope
//
// Thread rule: Subscribe, Raise and unsubscribing may happen on any thread at once.
// Handlers run on the raising thread over a snapshot of the list, so a handler may
// subscribe or unsubscribe (itself or others) during a raise. A handler unsubscribed
// before the raise reaches it is not called. Tokens may outlive the event.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform {

// Move-only handle to one subscription; destroying or resetting it unsubscribes once.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  Subscription(Subscription&& other) noexcept : unsubscribe_(std::exchange(other.unsubscribe_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Unsubscribes now; later calls do nothing.
  void Reset() {
    if (auto f = std::exchange(unsubscribe_, nullptr)) f();
  }
  // Leaves the handler subscribed for the event's whole life and empties the token.
  void Detach() noexcept { unsubscribe_ = nullptr; }
  [[nodiscard]] bool Active() const noexcept { return static_cast<bool>(unsubscribe_); }

 private:
  std::function<void()> unsubscribe_;
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    auto entry = std::make_shared<Entry>(std::move(handler));
    {
      std::lock_guard lock(state_->mutex);
      state_->entries.push_back(entry);
    }
    std::weak_ptr<State> weakState = state_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakState, weakEntry] {
      auto e = weakEntry.lock();
      if (!e) return;
      e->alive.store(false, std::memory_order_release);
      if (auto s = weakState.lock()) {
        std::lock_guard lock(s->mutex);
        std::erase(s->entries, e);
      }
    });
  }

  // Calls every handler subscribed when the raise began and still subscribed when reached.
  // An exception thrown by a handler propagates to the raiser and skips the rest.
  template <typename... CallArgs>
  void Raise(CallArgs&&... args) const {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->entries.empty()) return;
      snapshot = state_->entries;
    }
    for (const auto& entry : snapshot) {
      if (entry->alive.load(std::memory_order_acquire)) entry->handler(args...);
    }
  }

  [[nodiscard]] std::size_t HandlerCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
  }
  [[nodiscard]] bool HasHandlers() const { return HandlerCount() != 0; }

 private:
  struct Entry {
    explicit Entry(Handler h) : handler(std::move(h)) {}
    Handler handler;
    std::atomic<bool> alive{true};
  };
  struct State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Platform
