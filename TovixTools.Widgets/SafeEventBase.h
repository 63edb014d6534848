// SafeEventBase<Args...>: a list of handlers that drops, instead of calling, a handler whose
// owner is gone: an engine object that was destroyed, or any other object held by shared_ptr
// that has been freed. Handlers without an owner (free functions) stay until removed.
//
//   SafeEvent finished;
//   finished.Add([] { Log::Info("done"); });                    // no owner
//   auto id = finished.Add(bubble, [b = bubble.get()] { b->Hide(); });   // dropped once bubble is destroyed
//   finished.Remove(id);                                         // or removed by hand
//
// It is a sequence of its handlers in the order they were added, stale ones included.
// Thread rule: main thread only (not locked). Ownership: the handlers are owned by the event;
// owners are held weakly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"

namespace TovixTools::Widgets {

template <typename... Args>
class SafeEventBase {
 public:
  using Function = std::function<void(Args...)>;
  using HandlerId = std::uint64_t;

  struct Handler {
    HandlerId Id = 0;
    Function Call;
    // Empty for a handler without an owner; otherwise answers whether the owner still exists.
    std::function<bool()> OwnerAlive;
  };

  virtual ~SafeEventBase() = default;

  // A handler without an owner. Throws ArgumentNullException("handler") for an empty one.
  HandlerId Add(Function handler) { return Append(std::move(handler), {}); }
  // A handler bound to owner: dropped once owner is destroyed (an engine object) or freed.
  template <typename Owner>
  HandlerId Add(const std::shared_ptr<Owner>& owner, Function handler) {
    if (!owner) throw Platform::ArgumentNullException("owner");
    std::function<bool()> alive;
    if constexpr (std::is_base_of_v<Platform::Object, Owner>) {
      alive = [weak = std::weak_ptr<Owner>(owner)] {
        auto o = weak.lock();
        return o && static_cast<const Platform::Object&>(*o).Exists();
      };
    } else {
      alive = [weak = std::weak_ptr<Owner>(owner)] { return !weak.expired(); };
    }
    return Append(std::move(handler), std::move(alive));
  }
  // Removes the handler added under id; answers whether it was there.
  bool Remove(HandlerId id) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.Id == id; });
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
  }

  [[nodiscard]] auto begin() const { return handlers_.cbegin(); }
  [[nodiscard]] auto end() const { return handlers_.cend(); }
  [[nodiscard]] std::size_t Count() const noexcept { return handlers_.size(); }

 protected:
  SafeEventBase() = default;

  [[nodiscard]] const std::vector<Handler>& Handlers() const noexcept { return handlers_; }

  // True when the handler has no owner or its owner exists; otherwise removes the entry at
  // index and answers false.
  bool ValidateHandler(const Handler& handler, std::size_t index) {
    if (!handler.OwnerAlive || handler.OwnerAlive()) return true;
    if (index < handlers_.size()) handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(index));
    return false;
  }

  // Calls the handlers from the last added to the first, each at most once; a handler added
  // meanwhile is not called, one removed meanwhile is skipped. A failing handler ends the
  // invocation with its error.
  template <typename... CallArgs>
  void InvokeHandlers(CallArgs&&... args) {
    std::vector<HandlerId> ids;
    ids.reserve(handlers_.size());
    for (const auto& h : handlers_) ids.push_back(h.Id);
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
      auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.Id == *id; });
      if (it == handlers_.end()) continue;
      Handler handler = *it;  // the call may change the list
      if (ValidateHandler(handler, static_cast<std::size_t>(it - handlers_.begin()))) handler.Call(args...);
    }
  }

 private:
  HandlerId Append(Function handler, std::function<bool()> alive) {
    if (!handler) throw Platform::ArgumentNullException("handler");
    handlers_.push_back({++lastId_, std::move(handler), std::move(alive)});
    return lastId_;
  }

  std::vector<Handler> handlers_;
  HandlerId lastId_ = 0;
};

}  // namespace TovixTools::Widgets
