/*
 * Guards a flag and a waiter list with a std::mutex held only for bookkeeping.
 */
#include "Platform/Async/AsyncMutex.h"

#include <utility>

namespace Platform {

Task<AsyncMutex::Lock> AsyncMutex::LockAsync() {
  std::unique_lock lock(mutex_);
  if (!locked_) {
    locked_ = true;
    // A Lock destroyed by an exception below would call Release, which takes mutex_ again.
    lock.unlock();
    return Task<Lock>::FromResult(Lock(this));
  }
  TaskCompletionSource<Lock> waiter;
  waiters_.push_back(waiter);
  return waiter.GetTask();
}

bool AsyncMutex::IsLocked() const {
  std::lock_guard lock(mutex_);
  return locked_;
}

void AsyncMutex::Release() noexcept {
  TaskCompletionSource<Lock> next;
  {
    // This scope ends before SetResult, so completing the waiter never happens under mutex_.
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  // The lock passes straight to the next waiter; it stays locked throughout.
  next.SetResult(Lock(this));
}

}  // namespace Platform
