// AsyncMutex: a mutual-exclusion lock for coroutines; waiting suspends instead of blocking the thread.
//
//   Platform::AsyncMutex mutex_;
//   Platform::Task<> SaveAsync() {
//     auto lock = co_await mutex_.LockAsync();   // unlocks when `lock` goes out of scope
//     co_await WriteAsync();
//   }
//
// Waiters get the lock in the order they asked for it. Handing it over completes the next waiter's task, so
// the waiter resumes on its own captured context, never inside the unlocking call. Not recursive.
// Thread rule: any member from any thread. Ownership: the mutex must outlive its locks and pending waits;
// waits still pending when it is destroyed are abandoned.
#pragma once

#include <list>
#include <mutex>

#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"

namespace Platform {

class AsyncMutex final {
 public:
  // Holds the mutex until destroyed, moved from or Unlock()ed. Move-only.
  class [[nodiscard]] Lock final {
   public:
    Lock() = default;
    Lock(Lock&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
    Lock& operator=(Lock&& other) noexcept {
      if (this != &other) {
        Unlock();
        mutex_ = std::exchange(other.mutex_, nullptr);
      }
      return *this;
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { Unlock(); }

    // Releases the mutex now; later calls do nothing.
    void Unlock() noexcept {
      if (auto* m = std::exchange(mutex_, nullptr)) m->Release();
    }
    [[nodiscard]] bool OwnsLock() const noexcept { return mutex_ != nullptr; }

   private:
    friend class AsyncMutex;
    explicit Lock(AsyncMutex* mutex) noexcept : mutex_(mutex) {}
    AsyncMutex* mutex_ = nullptr;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;
  ~AsyncMutex() = default;

  // Completes with the lock at once when free, otherwise after every earlier waiter has had it.
  [[nodiscard]] Task<Lock> LockAsync();
  [[nodiscard]] bool IsLocked() const;

 private:
  void Release() noexcept;

  mutable std::mutex mutex_;
  bool locked_ = false;
  // A list, not a deque: an idle mutex (most of them: one per child list) holds no allocation.
  std::list<TaskCompletionSource<Lock>> waiters_;
};

}  // namespace Platform
