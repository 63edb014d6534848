// NotCopied<T>: a component member that belongs to one instance: a copy of the component (a
// template row copied per item, an object instantiated from an original) starts with a fresh
// T{} instead of the original's value. It keeps subscription tokens, live views and other
// per-instance state out of the copy hook, so a component can keep a defaulted copy constructor.
//
//   NotCopied<Subscription> clickToken_;          // the copy subscribes in its own Awake
//   clickToken_ = button_->OnClick().Subscribe([this] { Select(); });
//   clickToken_->Reset();
//
// Thread rule: that of the component. Ownership: holds its T by value.
#pragma once

#include <type_traits>
#include <utility>

namespace Platform {

template <typename T>
class NotCopied {
 public:
  NotCopied() = default;
  NotCopied(const NotCopied&) : value_() {}
  NotCopied& operator=(const NotCopied&) { return *this; }
  NotCopied(NotCopied&&) = delete;
  NotCopied& operator=(NotCopied&&) = delete;
  ~NotCopied() = default;

  template <typename U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, NotCopied>) NotCopied& operator=(U&& value) {
    value_ = std::forward<U>(value);
    return *this;
  }

  [[nodiscard]] T& operator*() noexcept { return value_; }
  [[nodiscard]] const T& operator*() const noexcept { return value_; }
  [[nodiscard]] T* operator->() noexcept { return &value_; }
  [[nodiscard]] const T* operator->() const noexcept { return &value_; }

 private:
  T value_{};
};

}  // namespace Platform
